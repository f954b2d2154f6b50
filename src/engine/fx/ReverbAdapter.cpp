/*
 * Carries the engine's blocks of doubles through a plate reverb that works in floats. prepare
 * creates and voices the plate, the setters write straight into its parameters, and processBlock
 * converts in, runs the plate in place and converts out. The plate pointer also shows whether
 * prepare has run: without it a setting is dropped, not kept for later, and the outputs are left
 * as they were.
 */
#include "engine/fx/ReverbAdapter.h"

#include "engine/ParameterRanges.h"
#include "engine/voice/SampleRate.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vorn {
namespace {

constexpr double kPredelayMs = 150.0;
constexpr double kDecayPercent = 82.0;
constexpr double kTailDensityPercent = 80.0;
constexpr double kInputDiffusion1Percent = 70.0;
constexpr double kInputDiffusion2Percent = 75.0;

} // namespace

void ReverbAdapter::prepare(double sampleRate, std::size_t maxBlockFrames) {
    if (!plate)
        plate = createPlateReverbDSP();
    // The cap keeps the cast defined, which it is not for a double beyond int's range. The voicing
    // comes after init, so that it has the last word on these five settings.
    plate->init(static_cast<int>(std::min<double>(usableSampleRate(sampleRate), std::numeric_limits<int>::max())));
    setPredelayMs(kPredelayMs);
    setDecay(kDecayPercent);
    setTailDensity(kTailDensityPercent);
    setInputDiffusion1(kInputDiffusion1Percent);
    setInputDiffusion2(kInputDiffusion2Percent);
    ensureCapacity(maxBlockFrames);
}

void ReverbAdapter::reset() {
    if (plate)
        plate->instanceClear();
}

void ReverbAdapter::processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                                 std::size_t frames) {
    if (!plate)
        return;
    ensureCapacity(frames);
    // Both inputs are copied before either output is written, so the outputs may share memory with
    // the inputs, even crosswise.
    std::copy_n(inLeft, frames, left.begin());
    std::copy_n(inRight, frames, right.begin());
    std::array channels{left.data(), right.data()};
    plate->compute(static_cast<int>(frames), channels.data(), channels.data());
    std::copy_n(left.begin(), frames, outLeft);
    std::copy_n(right.begin(), frames, outRight);
}

double ReverbAdapter::clampPercent(double percent) {
    return clampToRange(percent, {0.0, 100.0});
}

void ReverbAdapter::set(Plate::Parameter parameter, double value) {
    if (plate)
        plate->parameter(parameter) = static_cast<float>(value);
}

void ReverbAdapter::ensureCapacity(std::size_t frames) {
    // Both buffers grow together, so the size of one stands for both.
    if (left.size() < frames) {
        left.resize(frames);
        right.resize(frames);
    }
}

} // namespace vorn
