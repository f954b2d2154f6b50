/*
 * Shapes the loudness of a note as a level that moves in straight lines between stages. Starting
 * an attack or a release only marks the present level as the beginning of a new line; the level
 * itself changes in step, which is to be called once per output frame. Reaching the end of a ramp
 * moves the envelope on to the next stage, and after a release it is idle, which tells the owner
 * that the note can go.
 */
#pragma once

#include "engine/voice/HeadState.h"
#include "engine/voice/NotePlaybackParams.h"

#include <cstdint>

namespace vorn {

enum class NoteEnvelopeStage : std::uint8_t { Idle, Attack, Decay, Sustain, Release };

constexpr HeadState noteStageToHeadState(NoteEnvelopeStage stage) {
    using enum HeadState;
    // The table is indexed by the stage's number, so its order must match the enum. Decay and
    // Sustain both count as Playing.
    constexpr HeadState kStates[] = {Stopped, FadeIn, Playing, Playing, FadeOut};
    return kStates[static_cast<int>(stage)];
}

/// A linear ADSR. Each stage starts from the present level, so retriggers and early releases never jump.
class NoteEnvelope {
public:
    void beginAttack() { begin(Stage::Attack); }

    void beginRelease() {
        // A second release would restart the ramp from the present level with its full duration
        // and so draw the note out. An idle envelope stays idle.
        if (isActive() && currentStage != Stage::Release)
            begin(Stage::Release);
    }

    /// Advances one frame with the live parameters.
    void step(const NotePlaybackParams& params, double frameSeconds) {
        switch (currentStage) {
        case Stage::Attack:
            rampTo(1.0, params.attackSeconds, frameSeconds, Stage::Decay);
            break;
        case Stage::Decay:
            rampTo(params.sustainLevel, params.decaySeconds, frameSeconds, Stage::Sustain);
            break;
        case Stage::Sustain:
            // Read anew in each frame, so a change of the sustain level reaches held notes at
            // once.
            currentLevel = params.sustainLevel;
            break;
        case Stage::Release:
            rampTo(0.0, params.releaseSeconds, frameSeconds, Stage::Idle);
            break;
        case Stage::Idle:
            break;
        }
    }

    bool isActive() const { return currentStage != Stage::Idle; }
    NoteEnvelopeStage stage() const { return currentStage; }
    double level() const { return currentLevel; }

private:
    using Stage = NoteEnvelopeStage;

    void begin(Stage next) {
        currentStage = next;
        stageStartLevel = currentLevel;
        stageElapsedSeconds = 0.0;
    }

    // Moves along the line from the stage's first level to endLevel. A release of one second that
    // starts at 0.8 stands at 0.4 after half a second. The end level and the duration are read in
    // each frame, so changing them in mid-stage bends the rest of the line.
    void rampTo(double endLevel, double stageSeconds, double frameSeconds, Stage next) {
        stageElapsedSeconds += frameSeconds;
        // A stage without length counts as complete, so it takes one frame and no division by zero
        // occurs.
        const double progress = stageSeconds > 0.0 ? stageElapsedSeconds / stageSeconds : 1.0;
        if (progress < 1.0) {
            currentLevel = stageStartLevel + progress * (endLevel - stageStartLevel);
        } else {
            currentLevel = endLevel;
            // The end level must be set before this, because begin takes it as the start of the
            // next stage. Time beyond the end of the stage is dropped.
            begin(next);
        }
    }

    Stage currentStage = Stage::Idle;
    double currentLevel = 0.0;
    double stageStartLevel = 0.0;
    double stageElapsedSeconds = 0.0;
};

} // namespace vorn
