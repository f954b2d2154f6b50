#pragma once

#include "engine/voice/SampleRate.h"
#include "engine/voice/stages/StereoBiquad.h"

#include <array>
#include <cstddef>
#include <numbers>

namespace vorn {

/// A tape-style saturator: pregain, a bias that follows the level, a tanh curve, a DC blocker, a second tanh curve and
/// a bass shelf. It has no bypass.
class StereoTapeStage {
public:
    StereoTapeStage() { prepare(kFallbackSampleRate); }

    /// Settings survive both of these.
    void prepare(double newSampleRate);
    void reset();

    void setTapeBias(double value);
    void setTapePregain(double gain);
    void setTapeBassFrequency(double hz);
    void setTapeBassBoost(double decibels);
    void setTapeBassQ(double q);

    double getTapeBias() const { return bias; }
    double getTapePregain() const { return pregain; }
    double getTapeBassFrequency() const { return bassFrequencyHz; }
    double getTapeBassBoost() const { return bassBoostDb; }
    double getTapeBassQ() const { return bassQ; }
    double getFollowerValue() const { return follower; }

    /// True when silence in would give silence out.
    bool isAtRest() const;
    void processSample(double& left, double& right) { processBlock(&left, &right, 1); }
    void processBlock(double* left, double* right, std::size_t frames);

private:
    void applyPregainAndBias(double* left, double* right, std::size_t frames);
    void blockDc(double* left, double* right, std::size_t frames);
    void boostBass(double* left, double* right, std::size_t frames);
    void updateBassCoefficients();

    double sampleRate = kFallbackSampleRate;
    double bias = 0.0;
    double pregain = 1.0;
    double bassFrequencyHz = 110.0;
    double bassBoostDb = 0.0;
    double bassQ = std::numbers::sqrt2 / 2.0;

    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double follower = 0.0;
    StereoFrame dcInput{};
    StereoFrame dcOutput{};
    BiquadCoefficients shelfCoefficients;
    std::array<StereoBiquad, 1> shelf;
};

} // namespace vorn
