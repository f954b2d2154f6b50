#pragma once

#include "grid/device/GridSearch.h"
#include "grid/device/GridSession.h"

#include <atomic>
#include <mutex>
#include <thread>

/// A plug-in instance's link to the grid. One host in the process owns the grid at a time; its worker thread connects
/// once, through serialosc or else a serial device, and runs the two callbacks until the grid or the host goes away.
class JuceMonomeHost {
public:
    enum class Transport : std::uint32_t { None, LibMonome, SerialOsc };

    struct ConnectionState {
        /// This instance owns the grid, whether or not one is attached.
        bool reported = false;
        bool connected = false;
        Transport transport = Transport::None;
        vorn::monome::GridDeviceInfo device;
    };

    /// As much of the connection state as fits one lock-free word.
    struct alignas(std::uint64_t) RtConnectionState {
        bool reported = false;
        bool connected = false;
        std::uint16_t transport = 0;
        std::uint16_t cols = 0;
        std::uint16_t rows = 0;

        vorn::monome::GridSize size() const { return {cols, rows}; }
    };

    JuceMonomeHost(vorn::monome::KeyHandler onKey, vorn::monome::FrameCallback onFrame,
                   vorn::monome::GridSearch where = vorn::monome::GridSearch::processDefault());

    /// Ends a connection attempt at once, releases held keys, darkens the grid and gives up the claim on it.
    ~JuceMonomeHost();

    /// Claims the grid and starts the worker, unless it has been started or another instance owns the grid.
    /// Any thread but the audio thread.
    void start();

    /// Any thread but the audio thread.
    ConnectionState getConnectionState() const;

    /// Any thread; never waits.
    RtConnectionState getRtConnectionState() const { return rtState.load(); }

private:
    void workerLoop(const std::stop_token& stop);
    void serve(vorn::monome::GridTransport& link, Transport transport, vorn::monome::GridDeviceInfo device,
               const std::stop_token& stop);
    void updateConnectionState(const vorn::monome::GridDeviceInfo* device, Transport transport);

    const vorn::monome::KeyHandler keyCallback;
    const vorn::monome::FrameCallback frameCallback;
    const vorn::monome::GridSearch search;

    mutable std::mutex stateMutex;
    ConnectionState state;
    std::atomic<RtConnectionState> rtState;
    std::jthread worker;
};
