#pragma once

#include "engine/fx/PlateReverbDSP.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vorn {

/// The single-precision plate, voiced for this instrument, behind the engine's double-precision blocks.
/// Until `prepare` has been called, nothing here has any effect.
class ReverbAdapter {
public:
    /// Allocates. Clears the reverb and returns every setting to the instrument's voicing.
    void prepare(double sampleRate, std::size_t maxBlockFrames);
    /// Forgets the signal and keeps the settings.
    void reset();
    /// Allocates only for a block longer than any before.
    void processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                      std::size_t frames);

    void setPredelayMs(double milliseconds) { set(Plate::PredelayMs, milliseconds); }
    void setInputLowpassCutoffHz(double hz) { set(Plate::InputLowpassHz, hz); }
    void setInputHighpassCutoffHz(double hz) { set(Plate::InputHighpassHz, hz); }
    void setDampingHz(double hz) { set(Plate::DampingHz, hz); }
    void setModulatorFrequencyHz(double hz) { set(Plate::ModulatorFrequencyHz, hz); }
    void setModulatorDepthMs(double milliseconds) { set(Plate::ModulatorDepthMs, milliseconds); }
    void setInputAmountPercent(double percent) { set(Plate::InputAmountPercent, clampPercent(percent)); }
    void setDecay(double percent) { set(Plate::DecayPercent, clampPercent(percent)); }
    void setTailDensity(double percent) { set(Plate::TailDensityPercent, clampPercent(percent)); }
    void setInputDiffusion1(double percent) { set(Plate::InputDiffusion1Percent, clampPercent(percent)); }
    void setInputDiffusion2(double percent) { set(Plate::InputDiffusion2Percent, clampPercent(percent)); }

private:
    using Plate = PlateReverbDSP;

    static double clampPercent(double percent);
    void set(Plate::Parameter parameter, double value);
    void ensureCapacity(std::size_t frames);

    std::unique_ptr<Plate> plate;
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace vorn
