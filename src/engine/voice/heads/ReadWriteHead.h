#pragma once

#include "engine/voice/LoopBuffer.h"
#include "engine/voice/heads/Crossfade.h"
#include "engine/voice/heads/SubHead.h"

#include <array>
#include <optional>

namespace vorn {

struct TransportStateSnapshot {
    bool playbackEnabled = false;
    bool audible = false;
    bool fullyStopped = true;
    double phase = 0.0; ///< Where a stop under way will park, otherwise the active head's phase.
};

/// The two heads through which a loop is heard. The active one carries the loop's position and rate; every wrap, jump,
/// start and stop is a crossfade with the other.
class ReadWriteHead {
public:
    /// Puts the heads at a phase with no fade, at rate 1 and looping. Whether playback is requested stays.
    void reset(double phase);

    void setCrossfade(Crossfade length) { crossfade = length; }
    void setLoopEnabled(bool enabled) { loopEnabled = enabled; }
    void setPlaybackRate(double rate) { active.playbackRate = rate; }
    void setPlaybackEnabled(bool enabled, const LoopBuffer& buffer);

    /// A crossfade while playing. Otherwise it sets where the next start begins.
    void cutToPositionAndRate(double phase, double rate, const LoopBuffer& buffer);

    StereoFrame processFrame(const LoopBuffer& buffer) {
        if (bridge.isRunning()) [[unlikely]]
            return processBridgedFrame(buffer);
        return playHeads(buffer);
    }

    const SubHead& activeHead() const { return active; }
    const SubHead& inactiveHead() const { return inactive; }
    bool hasAnyActiveHead() const { return active.isSounding() || inactive.isSounding(); }
    bool isPlaybackEnabled() const { return playbackEnabled; }
    bool isLoopEnabled() const { return loopEnabled; }
    /// False once a stop has faded out.
    bool isAudible() const { return playbackEnabled || latchedStop.has_value(); }
    TransportStateSnapshot transportStateSnapshot() const;

    /// For a copy that looks ahead: the cuts it makes have not happened, so they are not reported.
    void keepDiagnosticsQuiet() { isReported = false; }

private:
    /// Where the heads will park when a stop has faded out.
    struct LatchedStop {
        double phase;
        bool needsNewHead; ///< No head is left that could resume from there.
    };

    /// A crossfade takes the inactive head, and sends the active one out from full level: were it to go out from where
    /// it is, a window shorter than the crossfade would never get loud. In the middle of another fade both are steps,
    /// so the heads as they were play on for a moment, and give way gradually.
    struct Bridge {
        bool isRunning() const { return weight > 0.0; }

        std::array<SubHead, 2> heads{};
        double weight = 0.0;
    };

    StereoFrame playHeads(const LoopBuffer& buffer) {
        StereoFrame output{};
        if (inactive.isSounding()) {
            output = inactive.readHermite(buffer);
            advance(inactive, buffer);
        }
        if (active.isSounding()) {
            output += active.readHermite(buffer);
            const double phaseBefore = active.phase;
            if (advance(active, buffer) && playbackEnabled)
                triggerBoundaryWrapCut(buffer, phaseBefore);
        }
        if (!active.isSounding())
            finalizeStoppedHeads(buffer);
        return output;
    }

    bool advance(SubHead& head, const LoopBuffer& buffer) const {
        const bool mustWrap = head.advanceAndWrap(buffer.window(), loopEnabled);
        if (head.state != HeadState::Playing)
            head.stepFade(playbackEnabled ? crossfade.incrementAtRate(head.playbackRate)
                                          : crossfade.incrementWhileStopping());
        return mustWrap;
    }

    StereoFrame processBridgedFrame(const LoopBuffer& buffer);
    void bridgeInterruptedFade();
    void beginStop(const LoopBuffer& buffer);
    void cancelStop();
    void crossfadeTo(double phase, double rate, const char* kind);
    void fadeInOtherHead(double phase, double rate);
    void triggerBoundaryWrapCut(const LoopBuffer& buffer, double phaseBefore);
    void finalizeStoppedHeads(const LoopBuffer& buffer);
    void park(double phase);

    SubHead active;
    SubHead inactive;
    Crossfade crossfade{0.0, kFallbackSampleRate};
    std::optional<LatchedStop> latchedStop;
    Bridge bridge;
    bool playbackEnabled = false;
    bool loopEnabled = true;
    bool isReported = true;
};

} // namespace vorn
