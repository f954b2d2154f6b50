/*
 * Drives audio through a level-dependent bias, two tanh curves with a DC blocker between them, and
 * a bass shelf, in place. The envelope follower, the DC blocker and the shelf carry state from
 * block to block, and reset clears all three. Settings are plain values without slewing, so a
 * change takes hold from the next block.
 */
#include "engine/voice/stages/StereoTapeStage.h"

#include "engine/ParameterRanges.h"
#include "engine/voice/stages/Saturation.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr double kAttackSeconds = 0.001;
constexpr double kReleaseSeconds = 0.02;
constexpr double kDcBlockerPole = 0.99;
constexpr double kHighestShelfPerSampleRate = 0.49;
constexpr std::size_t kShelfMemoryFrames = 2;

/// The second-order boosting low shelf of Zölzer's DAFX.
BiquadCoefficients lowShelf(double hz, double boostDb, double q, double sampleRate) {
    const double gain = std::pow(10.0, boostDb / 20.0);
    // The tangent runs away towards half the sample rate, so the frequency is held just below it.
    const double w = std::tan(std::numbers::pi * std::min(hz, kHighestShelfPerSampleRate * sampleRate) / sampleRate);
    const double scale = 1.0 / (1.0 + w / q + w * w);
    const double slope = std::sqrt(gain) / q * w;
    // At DC the numerator sums to 4 * gain * w² and the denominator to 4 * w², which leaves the
    // full boost; at half the sample rate both come to 4, a gain of 1.
    const double lift = gain * w * w;
    return {(1.0 + slope + lift) * scale, 2.0 * (lift - 1.0) * scale, (1.0 - slope + lift) * scale,
            2.0 * (w * w - 1.0) * scale, (1.0 - w / q + w * w) * scale};
}

} // namespace

void StereoTapeStage::prepare(double newSampleRate) {
    sampleRate = usableSampleRate(newSampleRate);
    // One-pole coefficients, the share of the old envelope kept in each frame. At 48 kHz the
    // attack keeps exp(-1/48), about 0.979, and the release exp(-1/960), about 0.999.
    attackCoefficient = std::exp(-1.0 / (kAttackSeconds * sampleRate));
    releaseCoefficient = std::exp(-1.0 / (kReleaseSeconds * sampleRate));
    updateBassCoefficients();
    reset();
}

void StereoTapeStage::reset() {
    follower = 0.0;
    dcInput = dcOutput = StereoFrame{};
    shelf = {};
}

void StereoTapeStage::setTapeBias(double value) {
    bias = clampTapeBias(value);
}

void StereoTapeStage::setTapePregain(double gain) {
    pregain = clampTapePregain(gain);
}

void StereoTapeStage::setTapeBassFrequency(double hz) {
    bassFrequencyHz = clampTapeBassFrequencyHz(hz);
    updateBassCoefficients();
}

void StereoTapeStage::setTapeBassBoost(double decibels) {
    bassBoostDb = clampTapeBassBoostDb(decibels);
    updateBassCoefficients();
}

void StereoTapeStage::setTapeBassQ(double q) {
    bassQ = clampTapeBassQ(q);
    updateBassCoefficients();
}

bool StereoTapeStage::isAtRest() const {
    return isNegligible(follower) && isNegligible(dcInput, dcOutput) && shelf[0].isAtRest();
}

// Each step is a pass of its own, so that the tangents, which carry nothing from frame to frame, can be vectorised.
void StereoTapeStage::processBlock(double* left, double* right, std::size_t frames) {
    applyPregainAndBias(left, right, frames);
    saturate(left, frames);
    saturate(right, frames);
    blockDc(left, right, frames);
    // The DC blocker can overshoot: an input that steps from -1 to 1 adds 2 to its output. This
    // second curve brings the signal back within -1..1 before the shelf.
    saturate(left, frames);
    saturate(right, frames);
    boostBass(left, right, frames);
}

void StereoTapeStage::applyPregainAndBias(double* left, double* right, std::size_t frames) {
    // Writes through left and right could alias the members, which are doubles too, so the loop
    // works on local copies.
    const double gain = pregain, push = bias, attack = attackCoefficient, release = releaseCoefficient;
    double envelope = follower;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double driveLeft = left[frame] * gain;
        const double driveRight = right[frame] * gain;
        // The louder channel drives one envelope for both, so left and right get the same push.
        const double level = std::max(std::abs(driveLeft), std::abs(driveRight));
        // The attack is the quicker of the two, so it gives the larger value exactly when the level is rising.
        envelope = std::max((1.0 - attack) * level + attack * envelope, (1.0 - release) * level + release * envelope);
        left[frame] = driveLeft + envelope * push;
        right[frame] = driveRight + envelope * push;
    }
    // An infinite envelope would never decay, since any share of it is still infinite, so it
    // starts again from 0.
    follower = isNegligible(envelope) || std::isinf(envelope) ? 0.0 : envelope;
}

void StereoTapeStage::blockDc(double* left, double* right, std::size_t frames) {
    StereoFrame previous = dcInput;
    StereoFrame output = dcOutput;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const StereoFrame input{left[frame], right[frame]};
        // A constant input adds nothing, and what is left fades by 1% a frame: a step from 0 to 1
        // gives 1, 0.99, 0.9801.
        output = kDcBlockerPole * output + (input - previous);
        previous = input;
        left[frame] = output[kLeft];
        right[frame] = output[kRight];
    }
    dcInput = isNegligible(previous) ? StereoFrame{} : previous;
    dcOutput = isNegligible(output) ? StereoFrame{} : output;
}

void StereoTapeStage::boostBass(double* left, double* right, std::size_t frames) {
    // With no boost the shelf changes nothing, and only has to remember the last frames for when it is turned up.
    const std::size_t first = bassBoostDb > 0.0 ? 0 : frames - std::min(frames, kShelfMemoryFrames);
    // Without a boost, a block of 64 frames runs only frames 62 and 63, enough to fill a section's
    // two-frame history; a block of one runs that frame.
    processBiquads(shelf, shelfCoefficients, left + first, right + first, frames - first);
}

void StereoTapeStage::updateBassCoefficients() {
    shelfCoefficients =
        bassBoostDb > 0.0 ? lowShelf(bassFrequencyHz, bassBoostDb, bassQ, sampleRate) : BiquadCoefficients{};
}

} // namespace vorn
