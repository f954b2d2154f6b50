/*
 * Keeps a gain and a pan smoother whose targets the setters move, and which processBlock then
 * steps frame by frame.
 */
#pragma once

#include "engine/LinearSmoother.h"

#include <cstdint>

namespace vorn {

/// A loop's volume and equal-power pan, both slewed.
class OutputStage {
public:
    // 10^(12/20). setGain limits its target to the range from 0 to this.
    static constexpr double kHighestGain = 3.9810717055349722; // +12 dB

    void setGain(double value);
    void setPan(double position);
    void setGainSlewTime(double seconds, double sampleRate) { gainSmoother.setRampSeconds(seconds, sampleRate); }
    void setPanSlewTime(double seconds, double sampleRate) { panSmoother.setRampSeconds(seconds, sampleRate); }

    const LinearSmoother& gain() const { return gainSmoother; }
    const LinearSmoother& pan() const { return panSmoother; }

    void processBlock(double* left, double* right, std::uint32_t frames);

private:
    // Unity gain and a centred pan until a setter is called.
    LinearSmoother gainSmoother{1.0};
    LinearSmoother panSmoother{0.0};
};

} // namespace vorn
