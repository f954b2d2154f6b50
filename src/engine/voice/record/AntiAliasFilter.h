#pragma once

#include "engine/voice/SampleRate.h"
#include "engine/voice/stages/StateVariableFilter.h"

#include <algorithm>

namespace vorn {

/// A Butterworth low-pass on input that is recorded above normal speed.
class AntiAliasFilter {
public:
    explicit AntiAliasFilter(double rate = kFallbackSampleRate) : sampleRate(rate) { setCutoff(rate); }

    /// At speeds up to 1 the input passes unchanged, but the filter follows it, to cut in without a step.
    StereoFrame processSample(StereoFrame input, double speed) {
        if (speed > 1.0)
            setCutoff(0.5 * sampleRate / speed);
        const StereoFrame filtered = filter.process(input).low;
        return speed > 1.0 ? filtered : input;
    }

private:
    static constexpr double kLowestCutoffHz = 20.0;
    static constexpr double kHighestCutoffPerSampleRate = 0.48;
    static constexpr double kRetuneThresholdHz = 0.5;

    void setCutoff(double hz) {
        const double limitedHz = std::min(kHighestCutoffPerSampleRate * sampleRate, std::max(kLowestCutoffHz, hz));
        if (std::abs(limitedHz - cutoffHz) < kRetuneThresholdHz)
            return;
        cutoffHz = limitedHz;
        filter.tune(cutoffHz, std::numbers::sqrt2, sampleRate);
    }

    double sampleRate;
    double cutoffHz = 0.0;
    StateVariableFilter filter;
};

} // namespace vorn
