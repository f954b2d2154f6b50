#pragma once

#include "engine/voice/StereoFrame.h"

#include <cstddef>

namespace vorn {

/// The defaults pass audio through.
struct BiquadCoefficients {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

/// The state of a second-order section in direct form I, which takes new coefficients without a click.
class StereoBiquad {
public:
    StereoFrame process(StereoFrame x, const BiquadCoefficients& c) {
        // The newest output comes last: it is the only term that the next frame has to wait for.
        const StereoFrame y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a2 * y2 - c.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    bool isAtRest() const { return isNegligible(x1, x2, y1, y2); }

private:
    StereoFrame x1{};
    StereoFrame x2{};
    StereoFrame y1{};
    StereoFrame y2{};
};

/// Runs sections of the same coefficients in series over a block, in place.
template <typename Sections>
void processBiquads(Sections& sections, const BiquadCoefficients coefficients, double* left, double* right,
                    std::size_t frames) {
    // A local copy cannot alias the samples, so it stays in registers.
    Sections running = sections;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        StereoFrame sample{left[frame], right[frame]};
        for (StereoBiquad& section : running)
            sample = section.process(sample, coefficients);
        left[frame] = sample[kLeft];
        right[frame] = sample[kRight];
    }
    sections = running;
    for (StereoBiquad& section : sections)
        if (section.isAtRest())
            section = {};
}

} // namespace vorn
