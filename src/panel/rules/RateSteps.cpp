/*
 * Moves a playback rate by a number of steps, in pitch or, close to zero, in hundredths. The sign
 * of the rate is the playing direction, so pitch steps work on the absolute speed and the sign is
 * put back at the end. Pitch is counted in semitones from normal speed, which is degree 0 of the
 * scales.
 */
#include "panel/rules/RateSteps.h"

#include "engine/ParameterRanges.h"
#include "support/Pitch.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vorn::panel {
namespace {

constexpr double kSlowestPitchedRate = 0.125;
constexpr double kLinearStepsPerUnit = 100.0;

// The degrees must ascend for the binary search, and at least one must lie in 0 to 11, or
// nextDegree would not end.
constexpr int kMajorScaleDegrees[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinorScaleDegrees[] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kMusicIntervalDegrees[] = {0, 4, 7, 11};

std::span<const int> rateScaleSemitoneDegrees(RateScaleMode scale) {
    if (scale == RateScaleMode::MinorScale)
        return kMinorScaleDegrees;
    if (scale == RateScaleMode::MusicInterval)
        return kMusicIntervalDegrees;
    return kMajorScaleDegrees;
}

/// The first degree beyond `semitone` in that direction, in whichever octave.
int nextDegree(int semitone, int direction, std::span<const int> degrees) {
    do
        semitone += direction;
    // The remainder of a negative number is negative or zero, so an octave is added: -1 becomes
    // 11.
    while (!std::ranges::binary_search(degrees,
                                       (semitone % kSemitonesPerOctave + kSemitonesPerOctave) % kSemitonesPerOctave));
    return semitone;
}

/// Starts from the nearest degree; of two that are as near, from the one ahead.
double alongScale(double semitones, int steps, std::span<const int> degrees) {
    const int direction = steps > 0 ? 1 : -1;
    const int above = nextDegree(static_cast<int>(std::floor(semitones)), 1, degrees);
    const int below = nextDegree(above, -1, degrees);
    // On the major scale, 1 semitone lies midway between 0 and 2: a step up starts at 2 and gives
    // 4, a step down starts at 0 and gives -1.
    int degree = semitones + direction * 1e-9 > (above + below) / 2.0 ? above : below;
    for (int step = 0; step < std::abs(steps); ++step)
        degree = nextDegree(degree, direction, degrees);
    return degree;
}

} // namespace

double steppedRate(double rate, int steps, RateScaleMode scale) {
    const double speed = std::abs(clampPlaybackRate(rate));
    // At a rate of -1 a step up means slower: about -0.994 in tenths of a semitone.
    const int stepsFaster = rate < 0.0 ? -steps : steps;
    // At 0.125 itself only a step to a slower speed is linear, giving 0.12; a faster one goes by
    // pitch.
    if (speed < kSlowestPitchedRate || (speed <= kSlowestPitchedRate + 1e-9 && stepsFaster < 0))
        return std::round(rate * kLinearStepsPerUnit + steps) / kLinearStepsPerUnit + 0.0; // Adding 0 turns -0 into 0.

    const double semitones = kSemitonesPerOctave * std::log2(speed);
    const double stepped = scale == RateScaleMode::TenthsOfSemitone
                               ? (std::round(semitones * 10.0) + stepsFaster) / 10.0
                               : alongScale(semitones, stepsFaster, rateScaleSemitoneDegrees(scale));
    return std::copysign(
        std::clamp(std::exp2(stepped / kSemitonesPerOctave), kSlowestPitchedRate, kPlaybackRateRange.max), rate);
}

} // namespace vorn::panel
