// The voice's operations on its buffer and window.

#include "engine/voice/Voice.h"

namespace vorn {

// Every check comes before the first change, so a refused call leaves the voice as it was. The cut
// comes last because it reads the window that the load has left behind.
Status Voice::loadAudioData(const double* left, const double* right, std::uint32_t frames) {
    if (!initialized)
        return StatusCode::InvalidState;
    if (left == nullptr || right == nullptr)
        return StatusCode::NullPointer;
    if (!buffer.fits({0, frames}))
        return StatusCode::InvalidArgument;

    buffer.load(left, right, frames);
    forgetAudio();
    cutTo(entryEdge(activeHead().playbackRate, buffer.window()));
    return StatusCode::Ok;
}

Status Voice::clearAudioData() {
    if (!initialized)
        return StatusCode::InvalidState;
    buffer.clear();
    forgetAudio();
    return StatusCode::Ok;
}

Status Voice::replaceBuffer(double* left, double* right, std::uint32_t frames) {
    if (!initialized)
        return StatusCode::InvalidState;
    if (left == nullptr || right == nullptr)
        return StatusCode::NullPointer;
    if (frames == 0)
        return StatusCode::InvalidArgument;

    // A window that still fits is kept, and the playhead stays where it is. With a window of [100,
    // 500), 600 new frames keep it, while 400 frames bind [0, 400) and then go through
    // setLoopBoundariesFrames, which also brings the playhead inside.
    const bool windowFits = buffer.window().end <= frames;
    buffer.bind(left, right, frames, windowFits ? buffer.window() : FrameSpan{0, frames});
    forgetAudio();
    return windowFits ? StatusCode::Ok : setLoopBoundariesFrames(0, frames);
}

Status Voice::setLoopBoundariesFrames(std::uint32_t startFrame, std::uint32_t endFrame) {
    const FrameSpan window{startFrame, endFrame};
    if (!initialized)
        return StatusCode::InvalidState;
    if (!buffer.fits(window))
        return StatusCode::InvalidArgument;

    // The buffer takes the window first, because the recorder, the notes and the wrap of the
    // playhead below all read it from there.
    buffer.setWindow(window);
    recorder.followWindow(buffer);
    notes.wrapIntoWindow(buffer);

    const double phase = activeHead().phase;
    // The window is half open, so a phase equal to endFrame is already outside.
    const bool outside = phase < startFrame || phase >= endFrame;
    // A head that is already fading out is left to finish where it is instead of being cut to a
    // new place.
    const bool forceCut = outside && !isActiveHeadFadingOut();
    head_diagnostics::reportWindowChange(stamp(), window, activeHead(), outside, forceCut);
    if (forceCut) {
        cutTo(buffer.wrapToLoopRange(phase));
        recorder.followForcedCut(activeHead(), buffer);
    }
    return StatusCode::Ok;
}

Status Voice::setRecordedSpan(FrameSpan span) {
    if (!initialized)
        return StatusCode::InvalidState;
    if (!buffer.fits(span))
        return StatusCode::InvalidArgument;
    buffer.setRecorded(span);
    return StatusCode::Ok;
}

void Voice::forgetAudio() {
    // The counter is also raised through an atomic_ref in renderHeads. Code that touches it at the
    // same time as either must use one too.
    std::atomic_ref(wrapCounter).store(0);
    recorder.abandonStoppingWrite();
    transport.forgetWrittenAudio();
    // A take that has been stopped is still fading out, and would leave a scrap of sound in what is new.
    if (!isRecordEnabled())
        abandonRecording();
    notes.clearAllNoteHeads();
}

} // namespace vorn
