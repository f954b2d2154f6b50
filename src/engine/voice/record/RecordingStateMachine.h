#pragma once

#include "engine/ParameterRanges.h"
#include "engine/Status.h"
#include "engine/voice/RecordState.h"
#include "engine/voice/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vorn {

/// The length of the fades into and out of every written stretch.
inline constexpr double kRecordFadeSeconds = 0.01;

/// The slowest speed at which a record fade still covers as many buffer frames as at normal speed: the slowest tape.
inline constexpr double kSlowestRecordFadeSpeed = 1.0 / 128.0;

/// How far a record fade moves on in a frame in which the write travels `speed` buffer frames. Below normal speed a
/// fade covers the buffer frames that it would at normal speed, so that a crawling head does not squeeze it into a
/// step. A head no faster than the slowest tape is at rest: it writes nothing, and its fades go by time.
constexpr double recordFadeStep(double speed) {
    return speed > kSlowestRecordFadeSpeed ? std::min(speed, 1.0) : 1.0;
}

/// The gains of a write: on what the buffer holds, and on the new input.
struct RecordGains {
    double keep;
    double write;
};

/// Keeping everything and writing nothing.
inline constexpr RecordGains kNotRecording{.keep = 1.0, .write = 0.0};

/// Part way through an equal-power crossfade between two sets of gains, at `progress` from 0 to 1.
inline RecordGains crossfadeRecordGains(RecordGains from, RecordGains to, double progress) {
    const double angle = progress * std::numbers::pi / 2.0;
    const double weightOld = std::cos(angle);
    const double weightNew = std::sin(angle);
    return {.keep = from.keep * weightOld + to.keep * weightNew,
            .write = from.write * weightOld + to.write * weightNew};
}

struct RecordingFrameDecision {
    RecordState state = RecordState::Idle;
    double keepGain = 1.0;               ///< On what the buffer holds.
    double writeGain = 0.0;              ///< On the new input.
    bool boundary = false;               ///< Recording began to stop in this frame.
    bool anchorIsPreRoll = false;        ///< With `boundary`: the loop was running backwards.
    std::uint64_t anchorSampleIndex = 0; ///< With `boundary`: the machine's frame count.
};

/// Decides, frame by frame, whether a loop records and with which gains. A pass fades in over 10 ms; when it is
/// switched off, or its fixed span is over, it runs on through the post-roll and then fades out over 10 ms. Below
/// normal speed the fades take the buffer frames that they take at normal speed.
class RecordingStateMachine {
public:
    explicit RecordingStateMachine(double initialSampleRate = kFallbackSampleRate) { setSampleRate(initialSampleRate); }

    Status setSampleRate(double newSampleRate);
    void setRecordMode(RecordMode newMode) { mode = newMode; }
    /// Switching on during a stop does not interrupt it: the new pass begins once the stop is over.
    void setRecordEnabled(bool on) { enabled = on; }
    Status setRecordOnceSpanFrames(std::uint64_t frames);
    void setPostRollDurationSeconds(double seconds) { postRollSeconds = clampPostRollDurationSeconds(seconds); }
    void setTargetInputWriteGain(double gain) { target.write = clampGainControl(gain); }
    void setTargetBufferKeepGain(double gain) { target.keep = clampGainControl(gain); }

    /// `frameRate` is the rate at which the write moves in this frame: 0 while the head rests. A stop goes on at the
    /// rate that it began at.
    RecordingFrameDecision processFrame(double frameRate);
    /// Counts frames in which the machine is idle and switched off.
    void skipIdleFrames(std::uint32_t frames) { now += frames; }
    /// Whether each of the next frames would be active at the targets, with no fade and no stop: `processFrame` would
    /// decide the same in all of them, and `countSteadyFrame` may stand in for it.
    bool isSteadilyActiveFor(std::uint32_t frames) const {
        const std::uint64_t framesDone = now - passStart;
        return state == RecordState::Active && enabled && fadedIn >= static_cast<double>(fadeFrames) &&
               (mode != RecordMode::FixedSpan || framesDone + frames <= onceSpanFrames);
    }
    void countSteadyFrame() { ++now; }
    /// For a pass whose fixed span has just ended and that meets its own start: it fades out over that at once, in one
    /// crossfade with its fade in, and has no post-roll laid over it.
    void skipPostRollOfSpan() {
        if (state == RecordState::Stopping && stoppedBySpan)
            postRollFrames = 1;
    }

    /// Returns to `Idle` with no post-roll and no fade.
    void abandonPass() { state = RecordState::Idle; }

    /// At least 1.
    std::uint64_t calculatePostRollFrameCount() const;
    /// The length of the fades in and out of a pass.
    std::uint64_t fadeFrameCount() const { return fadeFrames; }

    double sampleRate() const { return rate; }
    RecordMode recordMode() const { return mode; }
    bool recordEnabled() const { return enabled; }
    double postRollDurationSeconds() const { return postRollSeconds; }
    double targetInputWriteGain() const { return target.write; }
    double targetBufferKeepGain() const { return target.keep; }
    std::uint64_t recordOnceSpanFrames() const { return onceSpanFrames; }
    RecordState recordState() const { return state; }
    std::uint64_t timelineSampleIndex() const { return now; }
    bool hasBoundaryAnchor() const { return postRollFrames > 0; }
    std::uint64_t boundaryAnchorSampleIndex() const { return stopStart; }
    bool boundaryAnchorIsPreRoll() const { return stoppedInReverse; }
    std::uint64_t postRollCapturedFrames() const;

private:
    using Gains = RecordGains;

    void enterActiveState();
    void beginStopping(double frameRate, bool spanIsOver);
    Gains computeActiveGains() const;
    Gains computeStoppingGains() const;
    Gains crossfade(Gains from, Gains to, double framesDone) const;
    double fadeProgress(double framesDone) const;

    double rate = kFallbackSampleRate;
    std::uint64_t fadeFrames = 1;
    RecordMode mode = RecordMode::Continuous;
    std::uint64_t onceSpanFrames = 1;
    double postRollSeconds = 0.0;
    bool enabled = false;
    Gains target{1.0, 1.0};

    RecordState state = RecordState::Idle;
    std::uint64_t now = 0;
    Gains captured = target; ///< The targets as they were when the pass began, and then when it began to stop.
    std::uint64_t passStart = 0;
    double fadedIn = 0.0; ///< How far the fade in has gone, in frames at normal speed.
    std::uint64_t stopStart = 0;
    std::uint64_t postRollFrames = 0;
    bool stoppedInReverse = false;
    bool stoppedBySpan = false;
    double stopFadeStep = 1.0;  ///< `recordFadeStep` at the rate at which the stop began.
    double fadedInAtStop = 0.0; ///< Below `fadeFrames` when the pass stopped before it had faded in.
    double fadedOut = 0.0;      ///< How far the fade out has gone.
};

inline RecordingFrameDecision RecordingStateMachine::processFrame(double frameRate) {
    RecordingFrameDecision decision;
    if (state == RecordState::Idle && enabled)
        enterActiveState();

    if (state == RecordState::Active) {
        const bool spanIsOver = mode == RecordMode::FixedSpan && now - passStart >= onceSpanFrames;
        if (spanIsOver)
            enabled = false;
        if (!enabled) {
            beginStopping(frameRate, spanIsOver);
            decision = {.boundary = true, .anchorIsPreRoll = stoppedInReverse, .anchorSampleIndex = stopStart};
        }
    }

    if (state != RecordState::Idle) {
        const Gains gains = state == RecordState::Active ? computeActiveGains() : computeStoppingGains();
        decision.state = state;
        decision.keepGain = gains.keep;
        decision.writeGain = gains.write;
    }

    ++now;
    if (state == RecordState::Active) {
        fadedIn += recordFadeStep(std::abs(frameRate));
    } else if (state == RecordState::Stopping && now - stopStart > postRollFrames) {
        fadedOut += stopFadeStep;
        if (fadedOut >= static_cast<double>(fadeFrames))
            state = RecordState::Idle;
    }
    return decision;
}

inline RecordingStateMachine::Gains RecordingStateMachine::computeActiveGains() const {
    if (fadedIn >= static_cast<double>(fadeFrames))
        return target;
    return crossfade(kNotRecording, captured, fadedIn);
}

} // namespace vorn
