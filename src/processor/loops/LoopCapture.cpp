/*
 * Copies a loop's state while the gate is held, and later works out its frame bounds and
 * whole-number rates from that copy alone.
 */
#include "processor/loops/LoopCapture.h"

#include <cmath>
#include <limits>

namespace vorn {
namespace {

// A rate of 0 becomes 1, and the upper limit keeps the cast within range.
std::uint32_t wholeHertz(double hz) {
    return static_cast<std::uint32_t>(
        std::clamp(std::round(hz), 1.0, double{std::numeric_limits<std::int32_t>::max()}));
}

} // namespace

LoopCapture LoopCapture::of(const Gate::Hold& hold, const LoopSlot& slot) {
    return {.handle = slot.handle,
            .loopNumber = slot.loopNumber,
            .audio = slot.audio,
            .layout = hold.engine().getLoopLayout(slot.handle).value,
            .snapshot = hold.engine().getLoopSnapshot(slot.handle).value,
            .params = slot.applied.params};
}

LoopDumpData LoopCapture::dump() const {
    const FrameSpan window = layout.nextWindow;
    // A recording at frames 1000 to 5000 with a window of 4000 to 8000 gives 1000 to 8000.
    const FrameSpan span = layout.hasRecordedSpan ? layout.referenceSpan.joinedWith(window) : window;
    // A base playback rate of 0.5 at 48000 Hz means a source rate of 24000 Hz.
    return {.frames = layout.bufferFrames,
            .loopStartFrame = window.start,
            .loopEndFrame = window.end,
            .recordedStartFrame = span.start,
            .recordedEndFrame = span.end,
            .sampleRateHz = wholeHertz(layout.sampleRate),
            .sourceSampleRateHz = wholeHertz(layout.basePlaybackRate * layout.sampleRate)};
}

} // namespace vorn
