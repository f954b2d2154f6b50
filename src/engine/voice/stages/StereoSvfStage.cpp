/*
 * Filters stereo audio with one state-variable filter and blends its responses with the dry input.
 * Setters only move smoother targets; processSample steps every smoother, returns the input early
 * when the blend is fully dry, and otherwise retunes the filter if its controls have moved.
 * tunedCutoffHz and tunedResonance record what the filter was last tuned to.
 */
#include "engine/voice/stages/StereoSvfStage.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr double kHighestCutoffPerSampleRate = 0.4;
constexpr double kInaudibleMix = 1e-9;

bool differ(double a, double b) {
    return std::abs(a - b) > LinearSmoother::kEpsilon;
}

} // namespace

void StereoSvfStage::prepare(double newSampleRate) {
    sampleRate = usableSampleRate(newSampleRate);
    // The new rate has to be stored first: the ramp times and the cutoff limit below are both
    // worked out from it.
    setControlSlewTime(slewSeconds);
    setCutoffHz(getCutoffHz());
    updateCoefficients();
    reset();
}

void StereoSvfStage::setControlSlewTime(double seconds) {
    slewSeconds = seconds;
    for (LinearSmoother& mix : mixes)
        mix.setRampSeconds(seconds, sampleRate);
    cutoffHz.setRampSeconds(seconds, sampleRate);
    resonance.setRampSeconds(seconds, sampleRate);
}

void StereoSvfStage::setCutoffHz(double hz) {
    // At 44.1 kHz the second limit is 0.4 * 44100 = 17640 Hz.
    const double highestHz = std::min(kFilterCutoffHzRange.max, kHighestCutoffPerSampleRate * sampleRate);
    cutoffHz.setTarget(clampToRange(hz, {kFilterCutoffHzRange.min, highestHz}));
}

void StereoSvfStage::setResonance(double value) {
    resonance.setTarget(clampFilterResonance(value));
}

// The smoothers move only when processSample runs, so a ramp still under way has to keep the stage
// running even while it sounds dry.
bool StereoSvfStage::isNeutral() const {
    return isFullyDry() && !cutoffHz.isRamping() && !resonance.isRamping() &&
           std::ranges::none_of(mixes, &LinearSmoother::isRamping);
}

StereoFrame StereoSvfStage::processSample(StereoFrame input) {
    for (LinearSmoother& mix : mixes)
        mix.nextSample();
    cutoffHz.nextSample();
    resonance.nextSample();
    if (isFullyDry())
        return input;

    // Comparing with the tuned values, not with the last frame's, lets a slow ramp add up until it
    // is worth a retune.
    if (differ(cutoffHz.current(), tunedCutoffHz) || differ(resonance.current(), tunedResonance))
        updateCoefficients();
    const auto [low, band] = filter.process(input);
    // The damping must be the one the filter was tuned with, or the notch would not cancel. Taking
    // the low-pass from the notch leaves the high-pass.
    const StereoFrame notch = input - tunedResonance * band;
    return mixes[Dry].current() * input + mixes[Lowpass].current() * low + mixes[Bandpass].current() * band +
           mixes[Highpass].current() * (notch - low) + mixes[Bandreject].current() * notch;
}

void StereoSvfStage::processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                                  std::size_t frames) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const StereoFrame output = processSample(StereoFrame{inLeft[frame], inRight[frame]});
        outLeft[frame] = output[kLeft];
        outRight[frame] = output[kRight];
    }
}

void StereoSvfStage::setMix(Response response, double mix) {
    mixes[response].setTarget(clampGainControl(mix));
}

bool StereoSvfStage::isFullyDry() const {
    // Relies on Dry being the first Response and Lowpass the second, so that the range covers all
    // the wet mixes.
    return mixes[Dry].current() >= 1.0 - kInaudibleMix &&
           std::all_of(mixes.begin() + Lowpass, mixes.end(),
                       [](const LinearSmoother& mix) { return mix.current() <= kInaudibleMix; });
}

void StereoSvfStage::updateCoefficients() {
    tunedCutoffHz = cutoffHz.current();
    tunedResonance = resonance.current();
    filter.tune(tunedCutoffHz, tunedResonance, sampleRate);
}

} // namespace vorn
