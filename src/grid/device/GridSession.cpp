/*
 * Runs one connection in a single loop: `poll` waits for keys until the next frame is due, then
 * the frame callback's brightness and the ripples of pressed keys are drawn and sent. A healthy
 * poll resets the failure count; failures that outlast the grace window end the loop.
 */
#include "grid/device/GridSession.h"

#include "grid/device/GridLog.h"
#include "grid/device/WorkerTiming.h"

#include <thread>

namespace vorn::monome {
namespace {

constexpr std::chrono::milliseconds kPauseAfterFailure{2};

} // namespace

GridSession::GridSession(GridTransport& connected, GridSize gridSize, KeyHandler onKey, FrameCallback onFrame)
    : transport(connected), size(gridSize), keyCallback(std::move(onKey)), frameCallback(std::move(onFrame)),
      canvas(size), envelopeValues(size.keyCount()) {
    // The canvas assumes at first that every LED is dark and sends only differences, so the grid
    // must be darkened before the first frame.
    transport.clear();
    transport.setKeyHandler([this](unsigned x, unsigned y, bool pressed) { handleKey(x, y, pressed); });
}

GridSession::~GridSession() {
    // Each key still held gets its release here, so that no press is left without one.
    if (keyCallback)
        for (const auto& [x, y] : heldKeys)
            keyCallback(x, y, false);
    transport.setKeyHandler({});
    transport.clear();
    transport.disconnect();
}

void GridSession::run(const std::stop_token& stop) {
    FrameSchedule frames(WorkerClock::now());
    PollFailures failures;
    while (!stop.stop_requested()) {
        const bool healthy = transport.poll(frames.millisecondsUntilDue(WorkerClock::now()));
        const auto now = WorkerClock::now();
        if (healthy) {
            failures = {};
            if (frames.isDue(now))
                showFrame(frames.beginFrame(now));
        } else if (failures.add(now)) {
            logGrid("poll failures exceeded grace window; disconnecting (stage=wait count=" +
                    std::to_string(failures.count) + " elapsed_ms=" + std::to_string(failures.elapsed.count()) + ")");
            return;
        } else {
            // A failing poll may return without waiting; the pause keeps the loop from spinning.
            std::this_thread::sleep_for(kPauseAfterFailure);
        }
    }
}

void GridSession::handleKey(unsigned x, unsigned y, bool pressed) {
    // A coordinate too large for an int turns negative and is rejected too: 4294967295 becomes -1.
    if (!size.contains(static_cast<int>(x), static_cast<int>(y)))
        return;

    if (pressed) {
        canvas.addRipple(static_cast<int>(x), static_cast<int>(y));
        heldKeys.insert({x, y});
    } else {
        heldKeys.erase({x, y});
    }
    if (keyCallback)
        keyCallback(x, y, pressed);
}

void GridSession::showFrame(float elapsedSeconds) {
    if (frameCallback)
        frameCallback(size.cols, size.rows, envelopeValues);
    canvas.render(envelopeValues, elapsedSeconds);
    canvas.sendChanges(transport);
}

} // namespace vorn::monome
