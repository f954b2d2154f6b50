#pragma once

#include "engine/voice/SampleRate.h"
#include "engine/voice/stages/StateVariableFilter.h"

#include <algorithm>

namespace vorn {

/// A Butterworth low-pass on input that is recorded above normal speed.
class AntiAliasFilter {
public:
    explicit AntiAliasFilter(double rate = kFallbackSampleRate) : sampleRate(rate) { setCutoff(cutoffAt(1.0)); }

    /// At speeds up to 1 the input passes unchanged, but the filter follows it, to cut in without a step.
    StereoFrame processSample(StereoFrame input, double speed) {
        if (speed > 1.0)
            setCutoff(cutoffAt(speed));
        const StereoFrame filtered = filter.process(input).low;
        return speed > 1.0 ? filtered : input;
    }

    /// How many input frames what passes at this speed comes late, at the low frequencies that it keeps.
    double delayAt(double speed) const {
        if (!(speed > 1.0))
            return 0.0;
        // The group delay at 0 Hz of the bilinear Butterworth: its damping over twice the prewarped cutoff.
        return kDamping / (2.0 * std::tan(std::numbers::pi * cutoffAt(speed) / sampleRate));
    }

private:
    static constexpr double kLowestCutoffHz = 20.0;
    static constexpr double kHighestCutoffPerSampleRate = 0.48;
    static constexpr double kRetuneThresholdHz = 0.5;
    static constexpr double kDamping = std::numbers::sqrt2;

    /// What a buffer written at this speed can hold.
    double cutoffAt(double speed) const {
        return std::min(kHighestCutoffPerSampleRate * sampleRate, std::max(kLowestCutoffHz, 0.5 * sampleRate / speed));
    }

    void setCutoff(double hz) {
        if (std::abs(hz - cutoffHz) < kRetuneThresholdHz)
            return;
        cutoffHz = hz;
        filter.tune(cutoffHz, kDamping, sampleRate);
    }

    double sampleRate;
    double cutoffHz = 0.0;
    StateVariableFilter filter;
};

} // namespace vorn
