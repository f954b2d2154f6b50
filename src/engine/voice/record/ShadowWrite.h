#pragma once

#include "engine/voice/LoopBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vorn {

/// Once a pass has wrapped, copies what it writes just inside the edge where it enters the window to just beyond the
/// edge where it leaves, so that the head fading out beyond that edge hears the same audio as the head fading in.
///
/// The copy reaches as far as the post-roll, and then fades into what lies beyond it. Where it stops short, because
/// the window changes, the take ends or the head leaves that edge, its last frames fade back into what they covered.
/// Either way a window that takes in the frames beyond the edge later finds no step there.
class ShadowWrite {
public:
    /// How long the copy's fades last: long enough that a fade bends no frame more than audio does, and short enough
    /// to keep what it covers in the voice.
    static constexpr std::uint32_t kFadeFrames = 256;

    /// A pass begins: nothing is copied until it wraps.
    void beginPass(bool isReverse, std::uint64_t hold) {
        forget();
        reverse = isReverse;
        holdFrames = hold;
    }

    /// The pass has come round the window as it is now. The direction and `hold`, how far the copy reaches whole,
    /// count only where the window has changed since the pass began.
    void arm(const LoopBuffer& buffer, bool isReverse, std::uint64_t hold) {
        if (active)
            return;
        active = true;
        if (holdFrames == 0) {
            reverse = isReverse;
            holdFrames = hold;
        }
        window = buffer.window();
        const std::uint32_t room = std::min(window.length(), reverse ? window.start : buffer.whole().end - window.end);
        holdDepth = static_cast<std::uint32_t>(std::min<std::uint64_t>(holdFrames, room));
        reachDepth = holdDepth == 0 ? 0 : std::min(holdDepth + kFadeFrames, room);
        runFrames = 0;
    }

    bool isActive() const { return active; }

    void mirror(std::uint32_t writtenIndex, LoopBuffer& buffer) {
        // Indices outside the window wrap round to depths beyond the reach.
        const std::uint32_t depth = reverse ? window.end - 1 - writtenIndex : writtenIndex - window.start;
        if (depth >= reachDepth)
            return;
        const auto step = static_cast<int>(depth - lastDepth);
        const bool continues = runFrames > 0 && (step == 1 || step == -1) && (runFrames == 1 || step == runStep);
        if (!continues)
            endRun(buffer);
        else
            runStep = step;
        ++runFrames;
        lastDepth = depth;

        const std::uint32_t target = reverse ? window.start - 1 - depth : window.end + depth;
        const StereoFrame under = buffer.at(target);
        covered[depth % kFadeFrames] = {target, under};
        const double share = depth < holdDepth ? 1.0 : fadeShare(reachDepth - depth, reachDepth - holdDepth);
        buffer.write(target, share * buffer.at(writtenIndex) + (1.0 - share) * under);
    }

    /// The writes stop for now, as a take ends.
    void pause(LoopBuffer& buffer) { endRun(buffer); }

    /// Ends the copy, as the window changes.
    void finish(LoopBuffer& buffer) {
        endRun(buffer);
        forget();
    }

    /// Ends the copy where the audio has been replaced.
    void forget() {
        active = reverse = false;
        holdFrames = 0;
        holdDepth = reachDepth = 0;
        runFrames = 0;
    }

private:
    struct Covered {
        std::uint32_t index = 0;
        StereoFrame audio;
    };

    /// The copy's share at `step` of a fade `frames` long, from nearly nothing at step 1 to nearly all at the last.
    static double fadeShare(std::uint32_t step, std::uint32_t frames) {
        return 0.5 - 0.5 * std::cos(std::numbers::pi * step / (frames + 1.0));
    }

    /// Where the copies in a row stopped short of both the edge and the far end of the reach, the last of them fade
    /// back into what they covered.
    void endRun(LoopBuffer& buffer) {
        const bool reachedEnd = (runStep >= 0 && lastDepth + 1 == reachDepth) || (runStep <= 0 && lastDepth == 0);
        if (runFrames > 0 && !reachedEnd) {
            const std::uint32_t frames = std::min(runFrames, kFadeFrames);
            for (std::uint32_t back = 0; back < frames; ++back) {
                const std::uint32_t depth = lastDepth - back * static_cast<std::uint32_t>(runStep);
                const Covered& place = covered[depth % kFadeFrames];
                const double share = fadeShare(back + 1, frames);
                buffer.write(place.index, share * buffer.at(place.index) + (1.0 - share) * place.audio);
            }
        }
        runFrames = 0;
        runStep = 0;
    }

    bool active = false;
    bool reverse = false;
    std::uint64_t holdFrames = 0; ///< How far beyond the edge the copy reaches whole; 0 until it is known.
    FrameSpan window;             ///< Which stays as it is while the copy is active.
    std::uint32_t holdDepth = 0;  ///< The copy is whole up to this far from the edge,
    std::uint32_t reachDepth = 0; ///< and fades out up to this far.
    std::uint32_t lastDepth = 0;
    std::uint32_t runFrames = 0; ///< How many depths in a row, up to the last, were copied,
    int runStep = 0;             ///< and which way they went: 1 from the edge, -1 towards it, 0 not yet known.
    std::array<Covered, kFadeFrames> covered{}; ///< What the copies wrote over, by depth.
};

} // namespace vorn
