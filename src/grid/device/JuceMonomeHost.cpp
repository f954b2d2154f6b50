/*
 * Lets one host at a time claim the grid through a process-wide pointer, then connects and serves
 * it on that host's worker thread. The worker tries serialosc first and a serial device only if
 * that yields nothing; either way one `GridSession` runs until the grid or the host goes. The
 * state is published twice: in full under a mutex, and as one atomic word for threads that must
 * not wait.
 */
#include "grid/device/JuceMonomeHost.h"

#include "grid/device/GridLog.h"
#include "grid/device/GridRuntime.h"
#include "grid/device/SerialOscGridRuntime.h"

using namespace vorn::monome;

namespace {

std::mutex gMonomeOwnerMutex;
const JuceMonomeHost* gMonomeOwner = nullptr;

// Two one-byte flags and three two-byte fields fill eight bytes. An atomic that needed a lock
// could make a reader wait.
static_assert(std::atomic<JuceMonomeHost::RtConnectionState>::is_always_lock_free);

} // namespace

JuceMonomeHost::JuceMonomeHost(KeyHandler onKey, FrameCallback onFrame, GridSearch where)
    : keyCallback(std::move(onKey)), frameCallback(std::move(onFrame)), search(std::move(where)) {}

JuceMonomeHost::~JuceMonomeHost() {
    if (!worker.joinable())
        return;
    // The claim is given up only after the join, so no other host can start on the grid while this
    // worker still uses it. Joining outside the lock keeps another host's `start` from waiting for
    // it.
    worker.request_stop();
    worker.join();

    const std::scoped_lock lock(gMonomeOwnerMutex);
    gMonomeOwner = nullptr;
    logGrid("runtime owner released");
}

void JuceMonomeHost::start() {
    const std::scoped_lock lock(gMonomeOwnerMutex);
    // This also holds once the worker has ended, so a second call does not connect again.
    if (gMonomeOwner == this)
        return;
    if (gMonomeOwner != nullptr) {
        logGrid("runtime already owned by another processor instance; skipping start");
        return;
    }
    gMonomeOwner = this;
    logGrid("runtime owner claimed by processor instance");
    // Set before the worker exists; later it could overwrite what the worker reports.
    updateConnectionState(nullptr, Transport::None);
    worker = std::jthread([this](const std::stop_token& stop) { workerLoop(stop); });
}

JuceMonomeHost::ConnectionState JuceMonomeHost::getConnectionState() const {
    const std::scoped_lock lock(stateMutex);
    return state;
}

void JuceMonomeHost::workerLoop(const std::stop_token& stop) {
    juce::Thread::setCurrentThreadName("VORN grid");

    SerialOscGridRuntime serialOsc(search.serialOscPort);
    if (const auto device = serialOsc.connect(stop)) {
        serve(serialOsc, Transport::SerialOsc, *device, stop);
    } else if (!stop.stop_requested()) {
        GridRuntime grid(search);
        if (grid.connectFirstAvailable(stop) && grid.connectedDevice()->size().isUsable())
            serve(grid, Transport::LibMonome, *grid.connectedDevice(), stop);
    }
}

void JuceMonomeHost::serve(GridTransport& link, Transport transport, GridDeviceInfo device,
                           const std::stop_token& stop) {
    {
        // The inner block ends the session, which releases held keys and disconnects, before the
        // state says that nothing is connected.
        GridSession session(link, device.size(), keyCallback, frameCallback);
        updateConnectionState(&device, transport);
        const std::string route = transport == Transport::SerialOsc ? "serialosc" : "libmonome (serialosc unavailable)";
        logGrid("using " + route + " " + device.devicePath + " (" + std::to_string(device.cols) + "x" +
                std::to_string(device.rows) + ")");
        session.run(stop);
    }
    updateConnectionState(nullptr, Transport::None);
    if (!stop.stop_requested())
        logGrid("disconnected");
}

void JuceMonomeHost::updateConnectionState(const GridDeviceInfo* device, Transport transport) {
    const std::scoped_lock lock(stateMutex);
    state = {.reported = true,
             .connected = device != nullptr,
             .transport = transport,
             .device = device != nullptr ? *device : GridDeviceInfo{}};
    rtState.store({.reported = state.reported,
                   .connected = state.connected,
                   .transport = static_cast<std::uint16_t>(transport),
                   .cols = static_cast<std::uint16_t>(state.device.cols),
                   .rows = static_cast<std::uint16_t>(state.device.rows)});
}
