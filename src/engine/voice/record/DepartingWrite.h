#pragma once

#include "engine/voice/record/AntiAliasFilter.h"
#include "engine/voice/record/WriteMix.h"
#include "engine/voice/record/WriteResampler.h"

namespace vorn {

/// A stretch of writing that has broken off, because the head came to rest, turned or jumped. It goes on where it was
/// going, at the speed it had, while it fades out over the record fade, so that it ends as a take ends.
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
        FrameSpan region;
    };

    bool isRunning() const { return progress < kFaded; }

    /// `fadeStep` is how far the fade moves on in each frame, up to 1.
    void begin(const Stretch& stretch, double fadeStep) {
        departing = stretch;
        progress = 0.0;
        step = fadeStep;
    }
    void abandon() { progress = 1.0; }
    double faded() const { return progress; }

    void writeFrame(LoopBuffer& buffer, StereoFrame input) {
        Stretch& s = departing;
        const auto frames = s.resampler.processFrame(s.antiAliasFilter.processSample(input, s.speed), s.speed);
        const WriteMix mix = s.mix.fadedIn(1.0 - progress);
        for (const StereoFrame& frame : frames) {
            mixIntoBuffer(buffer, s.keepFilter, wrapFrameIndex(s.position, s.region), frame, mix);
            s.position += s.direction;
        }
        progress += step;
    }

private:
    /// Short of 1 by what adding up the steps can lose.
    static constexpr double kFaded = 1.0 - 1e-9;

    Stretch departing;
    double progress = 1.0;
    double step = 1.0;
};

} // namespace vorn
