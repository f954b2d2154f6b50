#pragma once

#include "engine/LinearSmoother.h"
#include "engine/Status.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {

/// The input, dry or wet level: set in decibels, and lagged as an amplitude.
class GlobalLevel {
public:
    static double clampDb(double decibels) { return std::min(decibels, kMaxDb); }
    static double toAmplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

    GlobalLevel(double decibels, std::uint32_t maxBlockFrames)
        : levelDb(decibels), amplitude(toAmplitude(decibels)), gains(maxBlockFrames) {}

    double db() const { return levelDb; }

    Status setDb(double decibels) {
        if (std::isnan(decibels))
            return StatusCode::InvalidArgument;
        levelDb = clampDb(decibels);
        amplitude.setTarget(toAmplitude(levelDb));
        return StatusCode::Ok;
    }

    Status setLagTime(double seconds, double sampleRate) {
        if (!(seconds >= 0.0))
            return StatusCode::InvalidArgument;
        amplitude.setRampSeconds(seconds, sampleRate);
        return StatusCode::Ok;
    }

    /// Advances by a block, and gives the gain of each of its frames.
    const double* nextGains(std::uint32_t frames) {
        amplitude.fill(gains.data(), frames);
        return gains.data();
    }

private:
    static constexpr double kMaxDb = 24.0;

    double levelDb;
    LinearSmoother amplitude;
    std::vector<double> gains;
};

} // namespace vorn
