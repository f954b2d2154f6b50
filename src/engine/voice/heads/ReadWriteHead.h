#pragma once

#include "engine/voice/LoopBuffer.h"
#include "engine/voice/heads/Crossfade.h"
#include "engine/voice/heads/SubHead.h"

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
        StereoFrame output{};
        if (inactive.isSounding()) {
            output = inactive.readHermite(buffer);
            advance(inactive, buffer);
        }
        if (active.isSounding()) {
            output += active.readHermite(buffer);
            if (advance(active, buffer) && playbackEnabled)
                triggerBoundaryWrapCut(buffer);
        }
        if (!active.isSounding())
            finalizeStoppedHeads(buffer);
        return output;
    }

    const SubHead& activeHead() const { return active; }
    const SubHead& inactiveHead() const { return inactive; }
    bool hasAnyActiveHead() const { return active.isSounding() || inactive.isSounding(); }
    bool isPlaybackEnabled() const { return playbackEnabled; }
    bool isLoopEnabled() const { return loopEnabled; }
    /// False once a stop has faded out.
    bool isAudible() const { return playbackEnabled || latchedStop.has_value(); }
    TransportStateSnapshot transportStateSnapshot() const;

private:
    /// Where the heads will park when a stop has faded out.
    struct LatchedStop {
        double phase;
        bool movedByCut;
    };

    bool advance(SubHead& head, const LoopBuffer& buffer) const {
        const bool mustWrap = head.advanceAndWrap(buffer.window(), loopEnabled);
        if (head.state != HeadState::Playing)
            head.stepFade(playbackEnabled ? crossfade.incrementAtRate(head.playbackRate)
                                          : crossfade.incrementWhileStopping());
        return mustWrap;
    }

    void beginStop(const LoopBuffer& buffer);
    void cancelStop();
    void crossfadeTo(double phase, double rate, const char* kind);
    void fadeInOtherHead(double phase, double rate);
    void triggerBoundaryWrapCut(const LoopBuffer& buffer);
    void finalizeStoppedHeads(const LoopBuffer& buffer);
    void park(double phase);

    SubHead active;
    SubHead inactive;
    Crossfade crossfade{0.0, kFallbackSampleRate};
    std::optional<LatchedStop> latchedStop;
    bool playbackEnabled = false;
    bool loopEnabled = true;
};

} // namespace vorn
