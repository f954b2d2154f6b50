#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn {

/// A linear ramp towards a target, advanced one frame at a time. A ramp of n frames returns the target exactly on
/// its n-th frame. Until it is given a ramp time, the smoother jumps.
class LinearSmoother {
public:
    /// Distances up to this count as arrived.
    static constexpr double kEpsilon = 1e-12;

    constexpr LinearSmoother() = default;
    constexpr explicit LinearSmoother(double value) : currentValue(value), targetValue(value) {}

    /// Sets the length of later ramps, and restarts a ramp under way from where it is.
    void setRampSeconds(double seconds, double sampleRate) {
        constexpr double kLongestRampFrames = std::numeric_limits<std::uint32_t>::max();
        const double frames = seconds > 0.0 && sampleRate > 0.0 ? std::round(seconds * sampleRate) : 1.0;
        rampFrames = static_cast<std::uint32_t>(std::clamp(frames, 1.0, kLongestRampFrames));
        setTarget(targetValue);
    }

    void setTarget(double value) {
        if (rampFrames > 1 && std::abs(value - currentValue) > kEpsilon) {
            targetValue = value;
            step = (value - currentValue) / rampFrames;
            framesLeft = rampFrames;
        } else {
            jumpTo(value);
        }
    }

    /// Takes the value at once. The ramp length stays.
    void jumpTo(double value) {
        currentValue = targetValue = value;
        step = 0.0;
        framesLeft = 0;
    }

    double nextSample() {
        if (framesLeft == 0)
            return targetValue;
        currentValue += step;
        if (--framesLeft == 0 || std::abs(targetValue - currentValue) <= kEpsilon)
            jumpTo(targetValue);
        return currentValue;
    }

    /// Writes the next values.
    void fill(double* values, std::uint32_t frames) {
        std::uint32_t frame = 0;
        for (; frame < frames && isRamping(); ++frame)
            values[frame] = nextSample();
        std::fill(values + frame, values + frames, targetValue);
    }

    /// Advances as that many calls of nextSample would. Free when at rest.
    void skip(std::uint32_t frames) {
        for (; frames > 0 && isRamping(); --frames)
            nextSample();
    }

    bool isRamping() const { return framesLeft != 0; }
    std::uint32_t framesToTarget() const { return framesLeft; }
    double current() const { return currentValue; }
    double target() const { return targetValue; }

private:
    double currentValue = 0.0;
    double targetValue = 0.0;
    double step = 0.0;
    std::uint32_t rampFrames = 1;
    std::uint32_t framesLeft = 0;
};

} // namespace vorn
