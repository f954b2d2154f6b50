#pragma once

#include "engine/voice/SampleRate.h"
#include "engine/voice/StereoFrame.h"

#include <cmath>
#include <numbers>

namespace vorn {

/// A one-pole low-pass on the material that an overdub keeps, so that each pass darkens it a little more.
class BufferKeepFilter {
public:
    explicit BufferKeepFilter(double rate = kFallbackSampleRate) : sampleRate(rate) {}

    /// A cutoff of 0 bypasses the filter, which still follows its input, to cut in without a step.
    StereoFrame processSample(StereoFrame input, double newCutoffHz) {
        if (std::abs(newCutoffHz - cutoffHz) >= kRetuneThresholdHz) {
            cutoffHz = newCutoffHz;
            alpha = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate);
        }
        output = primed && cutoffHz > 0.0 ? output + (input - output) * alpha : input;
        primed = true;
        return output;
    }

private:
    static constexpr double kRetuneThresholdHz = 0.5;

    double sampleRate;
    double cutoffHz = 0.0;
    double alpha = 1.0;
    bool primed = false;
    StereoFrame output{};
};

} // namespace vorn
