#pragma once

#include "engine/LinearSmoother.h"
#include "engine/voice/SampleRate.h"
#include "engine/voice/stages/StateVariableFilter.h"

#include <array>
#include <cstddef>

namespace vorn {

/// A multimode filter: a slewed mix of the dry input and the low-pass, band-pass, high-pass and notch responses.
/// It starts fully dry, and then costs nothing.
class StereoSvfStage {
public:
    StereoSvfStage() { updateCoefficients(); }

    void prepare(double newSampleRate);
    void reset() { filter.reset(); }
    void setControlSlewTime(double seconds);

    void setDryMix(double mix) { setMix(Dry, mix); }
    void setLowpassMix(double mix) { setMix(Lowpass, mix); }
    void setBandpassMix(double mix) { setMix(Bandpass, mix); }
    void setHighpassMix(double mix) { setMix(Highpass, mix); }
    void setBandrejectMix(double mix) { setMix(Bandreject, mix); }
    void setCutoffHz(double hz);
    /// The filter's damping: 1 at first, sharper towards 0.
    void setResonance(double value);

    double getDryMix() const { return mixes[Dry].target(); }
    double getLowpassMix() const { return mixes[Lowpass].target(); }
    double getBandpassMix() const { return mixes[Bandpass].target(); }
    double getHighpassMix() const { return mixes[Highpass].target(); }
    double getBandrejectMix() const { return mixes[Bandreject].target(); }
    double getCutoffHz() const { return cutoffHz.target(); }
    double getResonance() const { return resonance.target(); }

    /// True when the stage passes audio unchanged and no control is moving, so that it need not be run at all.
    bool isNeutral() const;

    StereoFrame processSample(StereoFrame input);
    /// The outputs may be the inputs.
    void processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                      std::size_t frames);

private:
    enum Response { Dry, Lowpass, Bandpass, Highpass, Bandreject, ResponseCount };

    void setMix(Response response, double mix);
    bool isFullyDry() const;
    void updateCoefficients();

    double sampleRate = kFallbackSampleRate;
    double slewSeconds = 0.0;
    std::array<LinearSmoother, ResponseCount> mixes{LinearSmoother{1.0}};
    LinearSmoother cutoffHz{1000.0};
    LinearSmoother resonance{1.0};
    double tunedCutoffHz = cutoffHz.current();
    double tunedResonance = resonance.current();
    StateVariableFilter filter;
};

} // namespace vorn
