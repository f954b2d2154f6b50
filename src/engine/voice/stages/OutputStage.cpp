/*
 * Scales a stereo block in place by a slewed gain and pan. processBlock runs up to three loops on
 * one shared frame index: while the pan ramps, while only the gain still ramps, and once both have
 * settled.
 */
#include "engine/voice/stages/OutputStage.h"

#include "engine/ParameterRanges.h"
#include "engine/voice/Curves.h"

namespace vorn {
namespace {

StereoFrame panLaw(double pan) {
    return StereoFrame{quarterSine(0.5 - 0.5 * pan), quarterSine(0.5 + 0.5 * pan)};
}

} // namespace

void OutputStage::setGain(double value) {
    gainSmoother.setTarget(clampToRange(value, {0.0, kHighestGain}));
}

void OutputStage::setPan(double position) {
    panSmoother.setTarget(clampPostPanPosition(position));
}

void OutputStage::processBlock(double* left, double* right, std::uint32_t frames) {
    const auto scale = [&](std::size_t frame, StereoFrame gains) {
        left[frame] *= gains[kLeft];
        right[frame] *= gains[kRight];
    };

    std::size_t frame = 0;
    // The gain is stepped here as well, so its ramp keeps time with the frames while the pan
    // moves.
    for (; frame < frames && panSmoother.isRamping(); ++frame)
        scale(frame, panLaw(panSmoother.nextSample()) * gainSmoother.nextSample());

    // A settled pan needs its law worked out only once for the rest of the block.
    const StereoFrame panned = panLaw(panSmoother.current());
    for (; frame < frames && gainSmoother.isRamping(); ++frame)
        scale(frame, panned * gainSmoother.nextSample());

    const StereoFrame settled = panned * gainSmoother.current();
    for (; frame < frames; ++frame)
        scale(frame, settled);
}

} // namespace vorn
