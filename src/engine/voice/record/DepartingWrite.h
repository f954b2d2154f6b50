#pragma once

#include "engine/voice/record/AntiAliasFilter.h"
#include "engine/voice/record/RecordingStateMachine.h"
#include "engine/voice/record/WriteMix.h"
#include "engine/voice/record/WriteResampler.h"

#include <algorithm>
#include <cmath>

namespace vorn {

/// A stretch of writing that has broken off, because the head came to rest, turned or jumped. It goes on where it was
/// going, at the speed it had, while it fades out over the record fade, so that it ends as a take ends. A stretch that
/// was crawling gathers speed up to normal as it goes: at its own speed its fade would take seconds, press all that
/// input into a few hundred frames, and still be writing when the head comes back.
class DepartingWrite {
public:
    struct Stretch {
        AntiAliasFilter antiAliasFilter;
        WriteResampler resampler;
        BufferKeepFilter keepFilter;
        double speed = 0.0;
        WriteMix mix;
        double position = 0.0; ///< The next frame it writes.
        double direction = 1.0;
        FrameSpan bounds; ///< Where it may write, within the buffer.
    };

    bool isRunning() const { return progress < kFaded; }

    /// The fade lasts `fadeFrames` input frames at normal speed and above, and below it covers as many buffer frames.
    void begin(const Stretch& stretch, double fadeFrames) {
        departing = stretch;
        progress = 0.0;
        step = 1.0 / fadeFrames;
    }
    void abandon() { progress = 1.0; }
    double faded() const { return progress; }

    /// Writes on in the loop as it is now, `region`: round it from inside, and in a straight line where the loop has
    /// left the stretch outside, as far as the buffer goes.
    void writeFrame(LoopBuffer& buffer, StereoFrame input, FrameSpan region) {
        Stretch& s = departing;
        const auto frames = s.resampler.processFrame(s.antiAliasFilter.processSample(input, s.speed), s.speed);
        const WriteMix mix = s.mix.fadedIn(1.0 - progress);
        for (const StereoFrame& frame : frames) {
            const bool inside = s.position >= region.start && s.position < region.end;
            if (s.position >= s.bounds.start && s.position < std::min(s.bounds.end, buffer.whole().end))
                mixIntoBuffer(buffer, s.keepFilter, static_cast<std::uint32_t>(s.position), frame, mix);
            s.position += s.direction;
            if (inside)
                s.position = wrapIntoSpan(s.position, region);
        }
        progress += recordFadeStep(s.speed) * step;
        // Half as fast again with each frame written: the input that lies between neighbouring frames shrinks by one
        // ratio, and no frame bends the audio more than the crawl did.
        if (s.speed < 1.0) [[unlikely]]
            s.speed = std::min(1.0, s.speed * std::exp2(kLog2GrowthPerFrame * s.speed));
    }

private:
    /// Short of 1 by what adding up the steps can lose.
    static constexpr double kFaded = 1.0 - 1e-9;
    /// The base-2 logarithm of 1.5.
    static constexpr double kLog2GrowthPerFrame = 0.5849625007211562;

    Stretch departing;
    double progress = 1.0;
    double step = 1.0;
};

} // namespace vorn
