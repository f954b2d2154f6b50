#pragma once

#include "engine/voice/StereoFrame.h"

#include <cmath>
#include <numbers>

namespace vorn {

/// A two-pole stereo state-variable filter in trapezoidal form, after Andrew Simper's analysis.
class StateVariableFilter {
public:
    struct Outputs {
        StereoFrame low;
        StereoFrame band;
    };

    /// A damping of sqrt(2) is a Butterworth response; less sharpens the resonance.
    void tune(double cutoffHz, double damping, double sampleRate) {
        const double g = std::tan(std::numbers::pi * cutoffHz / sampleRate);
        inputToBand = g / (1.0 + g * (g + damping));
        bandFeedback = 2.0 * (g + damping) * inputToBand;
        inputToLow = g * inputToBand;
        bandToLow = 2.0 * inputToBand;
    }

    void reset() {
        previousInput = StereoFrame{};
        state = Outputs();
    }

    Outputs process(StereoFrame input) {
        const StereoFrame drive = input + previousInput - 2.0 * state.low;
        previousInput = input;
        state = {.low = state.low + inputToLow * drive + bandToLow * state.band,
                 .band = state.band + inputToBand * drive - bandFeedback * state.band};
        return state;
    }

private:
    double inputToBand = 0.0;
    double bandFeedback = 0.0;
    double inputToLow = 0.0;
    double bandToLow = 0.0;
    StereoFrame previousInput{};
    Outputs state{};
};

} // namespace vorn
