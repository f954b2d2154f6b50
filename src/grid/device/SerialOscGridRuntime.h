#pragma once

#include "grid/device/GridDeviceInfo.h"
#include "grid/device/GridTransport.h"
#include "grid/device/OscSocket.h"

#include <map>
#include <stop_token>

/// A grid served by the serialosc daemon, which announces its grids on one UDP port and gives each a port of its own.
class SerialOscGridRuntime final : public vorn::monome::GridTransport {
public:
    explicit SerialOscGridRuntime(int serialOscPort) : daemonPort(serialOscPort) {}

    /// Allows 2 s for finding a grid and 2 s for its answers. Of several grids, the one with the smallest id is used.
    std::optional<vorn::monome::GridDeviceInfo> connect(std::stop_token stop = {});
    void disconnect() override;

    bool hasActiveDevice() const { return peer.active; }

    void setKeyHandler(vorn::monome::KeyHandler handler) override;
    bool poll(int timeoutMs) override;
    bool sendLevelMap8x8(unsigned xOffset, unsigned yOffset, const vorn::monome::QuadLevels& levels) override;
    bool clear() override;

private:
    static constexpr const char* kDefaultPrefix = "/monome";

    struct DiscoveredDevice {
        std::string id;
        std::string type;
        int port = 0;
    };

    struct PendingKeyEvent {
        unsigned x;
        unsigned y;
        bool down;
    };

    /// All that the daemon and the grid have said since the connection began.
    struct Peer {
        std::map<std::string, DiscoveredDevice> discovered; ///< Usable grids only.
        DiscoveredDevice chosen;
        std::vector<PendingKeyEvent> pendingKeys;
        std::string ledPrefix = kDefaultPrefix;
        vorn::monome::GridSize size;
        bool gotId = false;
        bool active = false;
        bool activeRemoved = false;
        bool rescanRequested = false;
    };

    bool openSocket();
    bool discover(const std::stop_token& stop);
    bool shakeHands(const std::stop_token& stop);
    bool askUntil(const std::function<bool()>& ask, const std::function<bool()>& answered, const std::stop_token& stop);

    bool askDaemon(const char* address);
    bool sendToActiveDevice(const juce::OSCMessage& message);
    juce::OSCMessage ledMessage(const char* command) const;

    bool receive(int timeoutMs);
    void oscMessageReceived(const vorn::monome::ReceivedOscMessage& message);
    void noteDevice(const DiscoveredDevice& device);
    static std::string normalisedPrefix(std::string prefix);

    int daemonPort;
    std::unique_ptr<vorn::monome::OscSocket> socket;
    vorn::monome::KeyHandler keyHandler;
    Peer peer;
};
