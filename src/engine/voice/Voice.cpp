/*
 * Carries out a loop's control calls by passing them to the buffer, transport heads, notes,
 * recorder and stages, and reports head positions for display. Initialization checks its
 * arguments, binds the buffer, then prepares the parts that depend on it or on the sample rate.
 * Own rate and base rate meet in one smoothed target, and seconds are turned into frames with the
 * shared sample rate, so that rate must be set first.
 */
#include "engine/voice/Voice.h"

#include "engine/ParameterRanges.h"

#include <cmath>

namespace vorn {
namespace {

/// A frame's time in seconds can come back a hair short of the frame. At a window's start that is outside the window,
/// and would be wrapped to its end.
double toPhase(double seconds, double sampleRate) {
    // Frame 100 coming back as 99.999999999 snaps to 100, while a deliberate 100.25 keeps its
    // fraction.
    constexpr double kRoundingErrorFrames = 1e-8;
    const double phase = seconds * sampleRate;
    const double nearestFrame = std::round(phase);
    return std::abs(phase - nearestFrame) < kRoundingErrorFrames ? nearestFrame : phase;
}

} // namespace

Status Voice::initialize(const Configuration& configuration) {
    const FrameSpan window{configuration.loopStartFrame, configuration.loopEndFrame};
    // Everything is checked before any member changes, so a refused call leaves the voice as it
    // was. The negated comparison also refuses a NaN rate.
    if (configuration.bufferLeft == nullptr || configuration.bufferRight == nullptr ||
        !(configuration.sampleRate > 0.0) || window.isEmpty() || window.end > configuration.bufferFrames)
        return StatusCode::InvalidArgument;

    sampleRate = configuration.sampleRate;
    voiceId = configuration.voiceId;
    nextDebugLineSample = 0;
    std::atomic_ref(wrapCounter).store(0);

    buffer.bind(configuration.bufferLeft, configuration.bufferRight, configuration.bufferFrames, window);
    transport.initialize(sampleRate, buffer);
    recorder.prepare(sampleRate);
    isFinishPending = false;
    notes.prepare(sampleRate, voiceId);
    setCrossfadeTimeSeconds(configuration.crossfadeSeconds);

    playbackRate = baseRate = 1.0;
    // A new smoother, not a new target, so that neither the old rate nor its slew carries over.
    rateSmoother = LinearSmoother(1.0);
    tapeStop.resetToFullSpeed();
    periodicReset.setPeriod(notes.params().resetEverySeconds, sampleRate);
    periodicReset.restart();
    output = {};
    sends = {};
    prepareStages();

    initialized = true;
    return StatusCode::Ok;
}

// This drops the scheduler and the timeline position too. Until the next successful initialize,
// note calls and normalized cuts return InvalidState.
void Voice::reset() {
    *this = Voice();
}

void Voice::prepareStages() {
    preFilter.prepare(sampleRate);
    tape.prepare(sampleRate);
    postFilter.prepare(sampleRate);
    postFilters.prepare(sampleRate);
}

void Voice::setPlaybackEnabled(bool enabled) {
    head_diagnostics::reportPlayCommand(stamp(), enabled, isPlaybackEnabled());
    // A repeated command is reported but goes no further, so it cannot restart the periodic reset
    // or the tape ramp.
    if (enabled == isPlaybackEnabled())
        return;
    // A loop that stops playing has nowhere to write: the pass ends as the record key would end it.
    if (!enabled && isRecordEnabled())
        setRecordEnabled(false);

    transport.heads().setPlaybackEnabled(enabled, buffer);
    transportChanged = true;
    if (enabled) {
        periodicReset.restart();
        // The ramp is given the crossfade's length in frames: 0.01 s at 48000 Hz is 480.
        tapeStop.playbackStarted(crossfadeTimeSeconds * sampleRate);
    } else {
        tapeStop.playbackStopped(crossfadeTimeSeconds * sampleRate);
    }
}

void Voice::setRecordEnabled(bool enabled) {
    head_diagnostics::reportRecordCommand(stamp(), enabled, isRecordEnabled(), recordState());
    // This must run before the recorder takes the new flag, or the two would always match. Or-ing
    // keeps a change noted earlier when the command is a repeat.
    transportChanged |= enabled != isRecordEnabled();
    recorder.setRecordEnabled(enabled);
}

// Recording is switched off first; then the pass is ended, and last the write that was still
// stopping.
void Voice::abandonRecording() {
    setRecordEnabled(false);
    recorder.stateMachine().abandonPass();
    recorder.abandonStoppingWrite();
}

Status Voice::setRecordOnceSpanFrames(std::uint64_t frames) {
    return recorder.stateMachine().setRecordOnceSpanFrames(frames);
}

void Voice::setCrossfadeTimeSeconds(double seconds) {
    crossfadeTimeSeconds = clampCrossfadeTimeSeconds(seconds);
    const Crossfade crossfade(crossfadeTimeSeconds, sampleRate);
    transport.heads().setCrossfade(crossfade);
    notes.setCrossfade(crossfade);
}

void Voice::cutToPositionAndRate(double positionSeconds, double rate) {
    transport.heads().cutToPositionAndRate(toPhase(positionSeconds, sampleRate), rate, buffer);
}

Status Voice::cutToNormalizedPosition(double fraction) {
    if (!initialized)
        return StatusCode::InvalidState;
    // Written as a negation so that NaN is refused as well.
    if (!(fraction >= 0.0 && fraction <= 1.0))
        return StatusCode::InvalidArgument;
    // With window {1000, 5000}, 0.25 gives 2000. A fraction of 1 gives 5000, the window's excluded
    // end.
    cutTo(buffer.window().start + fraction * buffer.window().length());
    return StatusCode::Ok;
}

void Voice::cutTo(double phase) {
    transport.heads().cutToPositionAndRate(phase, activeHead().playbackRate, buffer);
}

void Voice::setPlaybackRate(double rate) {
    playbackRate = clampPlaybackRate(rate);
    // The smoother aims at the product of both rates, clamped again, since two rates within range
    // can multiply to one outside it.
    rateSmoother.setTarget(effectiveLoopPlaybackRate());
}

void Voice::setBasePlaybackRate(double rate) {
    // Zero, negative and NaN factors all fall back to 1, which leaves the own rate unscaled.
    baseRate = rate > 0.0 ? rate : 1.0;
    rateSmoother.setTarget(effectiveLoopPlaybackRate());
}

// Velocity is ignored. The active head is handed over along with the buffer, so a note can take
// its start from the playhead.
Status Voice::noteOn(std::uint8_t note, std::uint8_t /*velocity*/) {
    const Status status = checkNote(note);
    if (status.ok())
        notes.noteOn(note, activeHead(), buffer);
    return status;
}

Status Voice::noteOff(std::uint8_t note) {
    const Status status = checkNote(note);
    if (status.ok())
        notes.noteOff(note);
    return status;
}

Status Voice::checkNote(std::uint8_t note) const {
    if (!initialized)
        return StatusCode::InvalidState;
    return note < NoteHeads::kNoteCount ? StatusCode::Ok : StatusCode::InvalidArgument;
}

void Voice::setNotePlaybackParams(const NotePlaybackParams& params) {
    notes.setParams(params);
    // The period is read back from the notes, so the reset follows the value they hold.
    periodicReset.setPeriod(notes.params().resetEverySeconds, sampleRate);
}

void Voice::setSendSlewTime(double seconds) {
    for (LinearSmoother& send : sends)
        send.setRampSeconds(seconds, sampleRate);
}

// One time serves both state-variable stages; the highpass and lowpass pair is not affected.
void Voice::setFilterControlSlewTime(double seconds) {
    preFilter.setControlSlewTime(seconds);
    postFilter.setControlSlewTime(seconds);
}

double Voice::displayHeadPositionSeconds() const {
    return transport.heads().transportStateSnapshot().phase / sampleRate;
}

// The list's add has no bounds check, so clearing first is what keeps repeated calls within its
// capacity.
void Voice::getPlayheadSnapshots(PlayheadList& heads) const {
    using Kind = PlayheadSnapshot::Kind;
    const auto add = [&](Kind kind, HeadState state, double phase, double rate, double gain, std::uint8_t note) {
        heads.add({kind, state, phase / sampleRate, buffer.normalizeHeadPosition(phase), rate, gain, note,
                   state == HeadState::FadeOut});
    };
    const auto addTransportHead = [&](Kind kind, const SubHead& head) {
        add(kind, head.state, head.phase, head.playbackRate, head.isSounding() ? 1.0 : 0.0, 0);
    };

    heads.clear();
    addTransportHead(Kind::ActiveHead, activeHead());
    addTransportHead(Kind::InactiveHead, transport.heads().inactiveHead());
    // A note's rate is composed from the active head's current rate and its own ratio, and its
    // envelope stage is mapped to a head state, so a note in FadeOut shows as releasing.
    for (const NoteHead& head : notes.sounding())
        add(Kind::NoteHead, noteStageToHeadState(head.envelope.stage()), head.phase,
            composeNotePlaybackRate(activeHead().playbackRate, head.rateRatio), head.envelope.level(), head.note);
}

head_diagnostics::Stamp Voice::stamp() const {
    // The time is the timeline's start sample in seconds: sample 96000 at 48000 Hz gives 2.0.
    return {voiceId, static_cast<double>(timelineStartSample) / sampleRate};
}

} // namespace vorn
