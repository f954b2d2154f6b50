#pragma once

#include "grid/device/GridDeviceInfo.h"
#include "grid/device/GridSearch.h"
#include "grid/device/OscSocket.h"

#include <map>
#include <mutex>
#include <thread>

namespace vorn::test {

/// Plays the serialosc daemon and one grid, over real UDP on free loopback ports. While it lives, new plug-in
/// instances look for their grid here and nowhere else.
class SerialOscStandIn {
public:
    struct Device {
        std::string id = "m0000001";
        std::string type = "monome 128";
    };

    struct Setup {
        monome::GridSize size{16, 8};
        std::string prefix = "/monome";
        Device grid{};
        /// Announced along with the grid, on a port where nothing answers.
        std::vector<Device> others{};
        int daemonPort = 0; ///< 0 takes a free one.
    };

    explicit SerialOscStandIn(Setup setup);
    ~SerialOscStandIn();

    int daemonPort() const { return daemon->port(); }

    void key(int x, int y, bool pressed);
    void unplug();
    void send(const juce::OSCMessage& message);
    void sendBytes(std::string_view datagram);

    /// Returns once the client has handed on every key sent so far; false if it does not answer.
    [[nodiscard]] bool awaitDelivery();

    /// The level last sent for a key, or -1.
    int level(int x, int y) const;
    int receivedCount(const std::string& address) const;

private:
    void answerAsDaemon(const monome::ReceivedOscMessage& message);
    void answerAsGrid(const monome::ReceivedOscMessage& message);
    void showQuad(const monome::ReceivedOscMessage& message);

    const Setup setup;
    const monome::GridSearch previousSearch = monome::GridSearch::processDefault();
    const std::unique_ptr<monome::OscSocket> daemon = monome::OscSocket::bind(setup.daemonPort);
    const std::unique_ptr<monome::OscSocket> grid = monome::OscSocket::bind(0);
    const std::unique_ptr<monome::OscSocket> silent = monome::OscSocket::bind(0);

    mutable std::mutex mutex;
    int clientPort = 0;
    std::map<std::pair<int, int>, int> levels;
    std::map<std::string, int> received;
    std::jthread listener;
};

} // namespace vorn::test
