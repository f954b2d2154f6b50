#pragma once

#include "engine/fx/Dsp.h"
#include "engine/fx/PlateElements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn {

/// A stereo plate after J. Dattorro, "Effect Design, Part 1" (JAES 45, 1997), with an input chain for each channel.
/// It holds 2 MB of delay lines by value, so it belongs on the heap.
class PlateReverbDSP final : public dsp {
public:
    enum Parameter : std::size_t {
        PredelayMs,
        InputAmountPercent,
        InputLowpassHz,
        InputHighpassHz,
        InputDiffusion1Percent,
        InputDiffusion2Percent,
        TailDensityPercent,
        DecayPercent,
        DampingHz,
        ModulatorFrequencyHz,
        ModulatorDepthMs,
        ParameterCount,
    };

    /// Not clamped. The reverb glides to a new value within some tens of milliseconds.
    float& parameter(Parameter which) { return parameters[which]; }

    int getNumInputs() const override { return 2; }
    int getNumOutputs() const override { return 2; }
    int getSampleRate() const override { return givenSampleRate; }
    void buildUserInterface(UI* ui) override;
    void metadata(Meta* meta) const override;
    std::unique_ptr<dsp> clone() const override;

    void init(int sampleRate) override;
    void instanceConstants(int sampleRate) override;
    void instanceResetUserInterface() override;
    /// The controls glide up from 0 afterwards.
    void instanceClear() override;

    using dsp::compute;
    /// The outputs may be the inputs.
    void compute(int count, float** inputs, float** outputs) override;

private:
    /// The parameters as the signal path uses them: fractions, seconds and filter poles. Padded to whole vectors.
    using Controls = std::array<float, ParameterCount + 1>;

    struct InputChain {
        void clear();
        float process(std::uint32_t now, float input, std::uint32_t predelayFrames, const Controls& controls);

        plate::DelayLine<131072> predelay;
        plate::OnePoleLowpass lowpass;
        plate::OnePoleHighpass highpass;
        std::array<plate::Allpass<4096>, 4> diffusers;
    };

    /// Where one output channel listens to a tank half, in frames of delay.
    struct Taps {
        std::uint32_t early = 0;
        std::uint32_t secondEarly = 0; ///< Only on the channel's own half.
        std::uint32_t damped = 0;
        std::uint32_t late = 0;
    };

    struct TankHalf {
        void clear();
        float output(std::uint32_t now) const { return finalDelay.read(now, finalDelayFrames); }
        void process(std::uint32_t now, float input, std::uint32_t modulatedFrames, float fadeStep,
                     const Controls& controls);
        /// One output channel: this half's taps, less those on the opposite half.
        float listen(std::uint32_t now, const TankHalf& opposite) const;

        float modulatedSeconds = 0.0f;
        std::uint32_t longDelayFrames = 0;
        std::uint32_t finalDelayFrames = 1;
        Taps ownTaps;
        Taps oppositeTaps;

        plate::DelayLine<16384> modulatedLine;
        plate::CrossfadingTap modulatedTap;
        float modulatedRead = 0.0f;
        plate::DelayLine<32768> longDelay;
        plate::OnePoleLowpass damping;
        plate::DelayLine<16384> dampedHistory;
        plate::Allpass<32768> decayDiffuser;
        plate::DelayLine<32768> finalDelay;
    };

    Controls glideIncrements() const;
    std::uint32_t toFrames(float seconds) const;

    std::array<float, ParameterCount> parameters{};
    int givenSampleRate = 0;
    float rate = 1.0f;
    float crossfadeStep = 1.0f;

    Controls smoothedControls{};
    float modulatorPhase = 0.0f;
    std::uint32_t clock = 0;
    InputChain leftChain;
    InputChain rightChain;
    TankHalf halfA; ///< Fed by the right input, heard on the left.
    TankHalf halfB;
};

std::unique_ptr<PlateReverbDSP> createPlateReverbDSP();

} // namespace vorn
