// One block of a voice. Heads, writes and notes depend on one another from frame to frame, so they run together; every
// later stage is a pass of its own over the block.

#include "engine/voice/Voice.h"

#include "engine/Scheduler.h"

#include <algorithm>
#include <utility>

namespace vorn {
namespace {

constexpr double kStatusLineSeconds = 0.25;

/// Any jump back against the direction of travel counts as a wrap.
bool detectWrap(double phaseBefore, double phaseAfter, double rate) {
    // Half a frame of slack keeps tiny backward steps from counting. Going forward, 999.5 to 0.2
    // is a wrap, while 10.0 to 9.8 is not.
    constexpr double kLeastJumpFrames = 0.5;
    return rate > 0.0 ? phaseBefore > phaseAfter + kLeastJumpFrames
                      : rate < 0.0 && phaseAfter > phaseBefore + kLeastJumpFrames;
}

/// The rate of the next frame. The look-ahead of a wrap steps copies of the same two, so it cannot disagree.
double nextFrameRate(TapeStopRamp& tapeStop, LinearSmoother& rateSmoother) {
    // Each call moves both the ramp and the smoother on, so it must be made exactly once per
    // frame.
    return clampPlaybackRate(tapeStop.advanceTapeStopFactor() * rateSmoother.nextSample());
}

// Each channel falls back on its own to the filtered input, so a record input with one channel
// connected is mixed with the other side of the voice's input.
StereoFrame recordInputAt(const Voice::ProcessContext& context, std::uint32_t frame, StereoFrame filteredInput) {
    return StereoFrame{context.recordInputLeft ? context.recordInputLeft[frame] : filteredInput[kLeft],
                       context.recordInputRight ? context.recordInputRight[frame] : filteredInput[kRight]};
}

/// Takes a copy of the level, since two taps can share one.
void tap(const Voice::ProcessContext& context, LinearSmoother level, double* left, double* right) {
    // A send with only one of its two channels connected is not written at all.
    if (left == nullptr || right == nullptr)
        return;
    for (std::uint32_t frame = 0; frame < context.frames; ++frame) {
        const double gain = level.nextSample();
        left[frame] = context.outputLeft[frame] * gain;
        right[frame] = context.outputRight[frame] * gain;
    }
}

} // namespace

Status Voice::processBlock(const ProcessContext& context) {
    if (!initialized)
        return StatusCode::InvalidState;
    if (context.frames == 0)
        return StatusCode::Ok;
    if (!context.inputLeft || !context.inputRight || !context.outputLeft || !context.outputRight)
        return StatusCode::NullPointer;

    // Reading and clearing the flag in one step gives one event for however many changes came
    // since the last block.
    if (std::exchange(transportChanged, false))
        emitEvent(EventType::TransportChanged, 0);

    // The answer is taken once, before rendering can change it, and the colour stage is told the
    // same.
    const bool isSilent = isAtRest();
    if (isSilent)
        skipFrames(context);
    else
        renderHeads(context);
    colour(context, isSilent);
    output.processBlock(context.outputLeft, context.outputRight, context.frames);
    tapSends(context);

    // The timeline moves on only after rendering, because emitEvent adds its frame offset to the
    // start of the current block.
    timelineStartSample += context.frames;
    reportStatusIfDue();
    return StatusCode::Ok;
}

// A pre-filter that is not neutral keeps the voice rendering even when nothing sounds, so the
// filter goes on receiving its input.
bool Voice::isAtRest() const {
    return !transport.heads().isAudible() && notes.isEmpty() && isRecorderAtRest() && preFilter.isNeutral();
}

bool Voice::isRecorderAtRest() const {
    return recorder.isAtRest() && !transport.isDeparting();
}

// Stands in for renderHeads on a silent block. The smoothers and the tape-stop ramp still move on
// by the whole block, so a voice that wakes later finds them where they would have been. The
// outputs are zeroed because the later stages work on them in place.
void Voice::skipFrames(const ProcessContext& context) {
    rateSmoother.skip(context.frames);
    tapeStop.skip(context.frames);
    recorder.skip(context.frames);
    transport.heads().setPlaybackRate(clampPlaybackRate(tapeStop.factor() * rateSmoother.current()));
    std::fill_n(context.outputLeft, context.frames, 0.0);
    std::fill_n(context.outputRight, context.frames, 0.0);
}

void Voice::renderHeads(const ProcessContext& context) {
    const bool isFiltering = !preFilter.isNeutral();
    const bool isPlaying = isPlaybackEnabled();
    // An active filter alone is enough to take the path through recordFrame, since that is where
    // the filter runs.
    const bool isListening = isFiltering || !isRecorderAtRest();
    if (isListening)
        recorder.beginBlock(context.frames);
    else
        recorder.skip(context.frames);

    for (std::uint32_t frame = 0; frame < context.frames; ++frame) {
        // Taken before the periodic reset, so that a reset which jumps back, say from 800 to 0
        // going forward, is seen as a wrap further down.
        const double phaseBefore = activeHead().phase;
        const double rate = nextFrameRate(tapeStop, rateSmoother);
        transport.heads().setPlaybackRate(rate);
        // The short circuit matters: the reset clock advances only while playback is enabled.
        if (isPlaying && periodicReset.advance())
            applyPeriodicReset();

        StereoFrame mix = isListening ? recordFrame(context, frame, isFiltering, phaseBefore)
                                      : transport.heads().processFrame(buffer);
        // The notes get the rate of this very frame, so they follow tape stops and rate changes
        // together with the loop.
        if (!notes.isEmpty())
            mix += notes.processNoteHeadsFrame(rate, buffer);
        context.outputLeft[frame] = mix[kLeft];
        context.outputRight[frame] = mix[kRight];

        // A stopped head that is parked where the stop was asked for jumps back, but it has not come round.
        const bool wrapped = isPlaying && detectWrap(phaseBefore, activeHead().phase, rate);
        if (wrapped) [[unlikely]] {
            ++std::atomic_ref(wrapCounter);
            emitEvent(EventType::LoopWrapped, frame);
        }
        // This has to follow the wrap test, whose result the recorder needs to close the frame.
        if (isListening)
            recorder.finishFrame(transport, buffer, wrapped);
    }
}

inline StereoFrame Voice::recordFrame(const ProcessContext& context, std::uint32_t frame, bool isFiltering,
                                      double readPhase) {
    StereoFrame input{context.inputLeft[frame], context.inputRight[frame]};
    if (isFiltering)
        input = preFilter.processSample(input);
    const StereoFrame played =
        recorder.processFrame(transport, buffer, recordInputAt(context, frame, input), readPhase);
    // The frame in which stopping begins is not tested for the finish. From the recorder's finish
    // on, the pending flag repeats the test in each frame until the state is no longer Stopping.
    // That frame clears the flag and sends the event, so one finish is not reported twice.
    if (recorder.beganStoppingInThisFrame()) {
        emitEvent(EventType::RecordStopping, frame);
    } else if (recorder.finishedInThisFrame() || isFinishPending) [[unlikely]] {
        // Writing stops once the last stretch has faded out, or a new take has begun.
        isFinishPending = recordState() == RecordState::Stopping;
        if (!isFinishPending)
            emitEvent(EventType::RecordFinished, frame);
    }
    return played;
}

void Voice::applyPeriodicReset() {
    // With a window that starts at 1000 and is 4000 frames long, a reset to 25 percent lands on
    // 2000.
    cutTo(buffer.window().start + notes.params().resetToPercent / 100.0 * buffer.window().length());
}

void Voice::colour(const ProcessContext& context, bool isSilent) {
    // A silent block may still have to pass through here, because the tape and the filters can
    // ring on after their input has ended.
    if (isSilent && tape.isAtRest() && postFilter.isNeutral() && postFilters.isAtRest())
        return;
    double* left = context.outputLeft;
    double* right = context.outputRight;
    tape.processBlock(left, right, context.frames);
    if (!postFilter.isNeutral())
        postFilter.processBlock(left, right, left, right, context.frames);
    postFilters.processBlock(left, right, context.frames);
}

void Voice::tapSends(const ProcessContext& context) {
    tap(context, sends[0], context.sendReverbLeft, context.sendReverbRight);
    tap(context, sends[0], context.sendBus1Left, context.sendBus1Right);
    tap(context, sends[1], context.sendBus2Left, context.sendBus2Right);
    tap(context, sends[2], context.sendBus3Left, context.sendBus3Right);
    // The taps have used copies, so the real smoothers move on here, once per block and whether or
    // not a send is connected. Advancing them inside the taps would move sends[0] twice.
    for (LinearSmoother& send : sends)
        send.skip(context.frames);
}

void Voice::emitEvent(EventType type, std::uint32_t frameOffset) const {
    if (scheduler != nullptr && voiceId != kInvalidVoiceId)
        scheduler->emitEvent({type, voiceId, frameOffset, timelineStartSample + frameOffset});
}

// The check runs once per block, so the lines are at least the interval apart and fall on block
// ends. At 48000 Hz, 0.25 seconds is 12000 samples.
void Voice::reportStatusIfDue() {
    if (timelineStartSample < nextDebugLineSample)
        return;
    head_diagnostics::reportStatus(stamp(), transport.heads(), isRecordEnabled(), recordState(), buffer.window());
    nextDebugLineSample = timelineStartSample + atLeastOneFrame(kStatusLineSeconds, sampleRate);
}

// A result equal to the limit can mean either that no wrap was found or that it falls in the last
// frame examined.
std::uint32_t Voice::framesUntilWrap(std::uint32_t limit) const {
    const std::optional<WrapAhead> wrap = lookForWrap(limit);
    return wrap ? wrap->frames : limit;
}

// Plays up to `limit` frames ahead on copies, so the voice itself does not move. The steps follow
// the order in renderHeads: rate, periodic reset, heads, wrap test. A change to that order there
// has to be made here as well, or the forecast drifts from what is played. The cost grows with the
// limit.
std::optional<WrapAhead> Voice::lookForWrap(std::uint32_t limit) const {
    // A loop that does not play counts no wrap.
    if (!initialized || isAtRest() || !isPlaybackEnabled())
        return std::nullopt;
    LinearSmoother rates = rateSmoother;
    TapeStopRamp tapeRamp = tapeStop;
    PeriodicReset resets = periodicReset;
    ReadWriteHead heads = transport.heads();
    // Otherwise the copy would report cuts that have not happened.
    heads.keepDiagnosticsQuiet();
    const FrameSpan window = buffer.window();
    for (std::uint32_t frame = 1; frame <= limit; ++frame) {
        const double phaseBefore = heads.activeHead().phase;
        const double rate = nextFrameRate(tapeRamp, rates);
        heads.setPlaybackRate(rate);
        const auto frameStart = static_cast<double>(frame - 1);
        // A reset takes effect before the frame is rendered, so its position is the start of the
        // frame.
        if (resets.advance())
            return WrapAhead{frame, frameStart};
        heads.processFrame(buffer);
        if (detectWrap(phaseBefore, heads.activeHead().phase, rate)) {
            const double edge = rate > 0.0 ? window.end : window.start;
            // The division gives the part of the frame that passes before the edge. In frame 5 at
            // rate 2, from phase 999 towards an edge at 1000, it is 0.5, which makes the position
            // 4.5. A detected wrap implies a rate other than zero, and the clamp keeps the result
            // within this frame.
            return WrapAhead{frame, frameStart + std::clamp((edge - phaseBefore) / rate, 0.0, 1.0)};
        }
    }
    return std::nullopt;
}

} // namespace vorn
