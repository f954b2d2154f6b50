/*
 * Computes a stereo plate reverb one frame at a time. Each input passes through its own predelay,
 * filters and four allpasses into one half of a tank, and the halves feed each other, so the sound
 * circulates until the decay has worn it down. Each output then mixes taps from both halves.
 * Parameters are turned into increments once per compute call and glide towards their values frame
 * by frame. instanceConstants must have set the rate and the delay lengths, and instanceClear the
 * starting state, before compute runs.
 */
#include "engine/fx/PlateReverbDSP.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kMaxSampleRate = 192000.0f;
// At the highest rate this is about 0.34 s, so the longest predelay, 0.3 s or 57600 frames, still
// fits.
constexpr float kMaxDelayFrames = 65536.0f;
constexpr float kCrossfadeSeconds = 0.01f;
constexpr float kOutputGain = 0.6f;

// Every control follows its parameter through a one-pole filter of this rate; the others fold in a change of unit.
constexpr float kGlidePerSecond = 44.1f;
// A glide settles at its increment divided by kGlidePerSecond / rate. A value of 75 percent thus
// ends at 0.441 / 44.1 * 75 = 0.75, and 300 ms ends at 0.3 s.
constexpr float kPercentGlide = 0.441f;
constexpr float kMillisecondGlide = 0.0441f;

/// How a parameter's value becomes the control that the signal path uses.
enum class Mapping { Milliseconds, Percent, FilterPole, Hertz };

struct ParameterSpec {
    const char* orderKey;
    const char* label;
    const char* symbol;
    Mapping mapping;
    float initial, min, max, step;
};

// Indexed by the same numbers as `parameters` and the controls, so the rows must keep the order of
// the parameter enum.
constexpr std::array<ParameterSpec, PlateReverbDSP::ParameterCount> kParameterSpecs{{
    {"01", "Predelay", "predelay", Mapping::Milliseconds, 0, 0, 300, 1},
    {"02", "Input amount", "input", Mapping::Percent, 100, 0, 100, 0.01f},
    {"03", "Input low-pass cutoff", "input_lowpass", Mapping::FilterPole, 10000, 1, 20000, 1},
    {"04", "Input high-pass cutoff", "input_highpass", Mapping::FilterPole, 100, 1, 1000, 1},
    {"05", "Input diffusion 1", "input_diffusion_1", Mapping::Percent, 75, 0, 100, 0.01f},
    {"06", "Input diffusion 2", "input_diffusion_2", Mapping::Percent, 62.5f, 0, 100, 0.01f},
    {"07", "Tail density", "tail_density", Mapping::Percent, 70, 0, 100, 0.01f},
    {"08", "Decay", "decay", Mapping::Percent, 50, 0, 100, 0.01f},
    {"09", "Damping", "damping", Mapping::FilterPole, 5500, 10, 20000, 1},
    {"10", "Modulator frequency", "mod_frequency", Mapping::Hertz, 1, 0.01f, 4, 0.01f},
    {"11", "Modulator depth", "mod_depth", Mapping::Milliseconds, 0.5f, 0, 10, 0.1f},
}};

// A filter pole is entered as a cutoff frequency, so it shares its unit with Hertz.
const char* unitOf(Mapping mapping) {
    return mapping == Mapping::Milliseconds ? "ms" : mapping == Mapping::Percent ? "%" : "Hz";
}

// Lengths are in seconds: the paper's, which are for 29761 Hz, with the diffusers spread between left and right.
constexpr std::array kLeftDiffusers{0.0049144854f, 0.00348745f, 0.012352743f, 0.009586708f};
constexpr std::array kRightDiffusers{0.0046282047f, 0.0037031686f, 0.013116831f, 0.009028259f};

// The lengths of one tank half, and the places where its output channel listens: ownTaps in this
// half's lines, oppositeTaps in those of the other half.
struct TankDesign {
    struct Taps {
        float early, secondEarly, damped, late;
    };

    float modulatedAllpass, longDelay, decayDiffuser, finalDelay;
    Taps ownTaps, oppositeTaps;
};

// The four delays add up to about 0.39 s here and 0.34 s in the other half, so one trip round the
// whole tank takes roughly 0.73 s.
constexpr TankDesign kHalfA{.modulatedAllpass = 0.030509727f,
                            .longDelay = 0.14169551f,
                            .decayDiffuser = 0.08924431f,
                            .finalDelay = 0.1249958f,
                            .ownTaps = {0.008937872f, 0.09992944f, 0.06427875f, 0.06706764f},
                            .oppositeTaps = {0.06686603f, 0.0f, 0.006283391f, 0.03581869f}};
constexpr TankDesign kHalfB{.modulatedAllpass = 0.025603978f,
                            .longDelay = 0.14962535f,
                            .decayDiffuser = 0.06048184f,
                            .finalDelay = 0.10628003f,
                            .ownTaps = {0.01186116f, 0.121870905f, 0.041262053f, 0.08981553f},
                            .oppositeTaps = {0.070931755f, 0.0f, 0.011256342f, 0.0040657236f}};

// The cast truncates towards zero, so a negative value leaves a negative remainder and is lifted
// by one turn: 1.25 gives 0.25, and -0.25 gives 0.75. The value must fit in an int.
float fractionalPart(float value) {
    const float fraction = value - static_cast<float>(static_cast<int>(value));
    return fraction < 0.0f ? fraction + 1.0f : fraction;
}

// One turn of a sine, read without interpolation. A phase of 0.25 takes entry 16384, the peak; a
// phase of exactly 1 is held at the last entry instead of reading past the end.
class SineTable {
public:
    SineTable() {
        for (std::size_t index = 0; index < kSize; ++index)
            values[index] = std::sin(static_cast<float>(index) * (kTwoPi / kSize));
    }

    /// For a phase of 0 to 1 turns.
    float operator()(float phase) const { return values[std::min(static_cast<unsigned>(phase * kSize), kSize - 1)]; }

private:
    static constexpr unsigned kSize = 65536;

    std::array<float, kSize> values;
};

/// Filled once, by the first reverb in the process, so that a new plug-in instance never writes under a running one.
const SineTable& plateSineTable() {
    static const SineTable kPlateSineTable;
    return kPlateSineTable;
}

} // namespace

void PlateReverbDSP::InputChain::clear() {
    predelay.clear();
    lowpass = {};
    highpass = {};
    // Only the lines are emptied. Resetting whole diffusers would also put their lengths, set
    // earlier by instanceConstants, back to 1.
    for (auto& diffuser : diffusers)
        diffuser.line.clear();
}

// The controls arrive converted, whatever their names say: the cutoffs are filter poles and the
// percentages are fractions.
inline float PlateReverbDSP::InputChain::process(std::uint32_t now, float input, std::uint32_t predelayFrames,
                                                 const Controls& controls) {
    // Written before it is read, so a predelay of 0 passes the current sample. Because the amount
    // is applied here, turning it down leaves sound already in the predelay unchanged.
    predelay.write(now, controls[InputAmountPercent] * input);
    float signal = lowpass.process(predelay.read(now, predelayFrames), controls[InputLowpassHz]);
    signal = highpass.process(signal, controls[InputHighpassHz]);
    signal = diffusers[0].process(now, signal, controls[InputDiffusion1Percent]);
    signal = diffusers[1].process(now, signal, controls[InputDiffusion1Percent]);
    signal = diffusers[2].process(now, signal, controls[InputDiffusion2Percent]);
    return diffusers[3].process(now, signal, controls[InputDiffusion2Percent]);
}

// Empties the signal but keeps the lengths and taps. The modulated tap restarts at a delay of 0
// and crossfades to its real length in the first frames.
void PlateReverbDSP::TankHalf::clear() {
    modulatedLine.clear();
    modulatedTap = {};
    modulatedRead = 0.0f;
    longDelay.clear();
    damping = {};
    dampedHistory.clear();
    decayDiffuser.line.clear();
    finalDelay.clear();
}

inline void PlateReverbDSP::TankHalf::process(std::uint32_t now, float input, std::uint32_t modulatedFrames,
                                              float fadeStep, const Controls& controls) {
    const float density = controls[TailDensityPercent];
    const float decay = controls[DecayPercent];

    // An allpass written out by hand, because its delay moves. It matches Allpass::process with a
    // coefficient of -density, with modulatedRead as the delayed sample.
    const float stored = input + density * modulatedRead;
    modulatedLine.write(now, stored);
    longDelay.write(now, modulatedRead - density * stored);
    // The read is used in the next frame, which makes up the last frame of the delay.
    modulatedRead = modulatedTap.read(modulatedLine, now, std::max(modulatedFrames, 1u) - 1, fadeStep);

    const float damped = damping.process(longDelay.read(now, longDelayFrames), controls[DampingHz]);
    // Holds the damped signal before the decay is applied, for listen to tap.
    dampedHistory.write(now, damped);
    // The diffusion follows the decay within limits: a decay of 0.05 gives 0.25, 0.2 gives 0.35,
    // and 0.5 gives 0.5.
    const float decayDiffusion = std::clamp(decay + 0.15f, 0.25f, 0.5f);
    // The decay is applied here and again in compute, where the output enters the other half. A
    // round trip therefore meets it four times: at 0.5, the level falls to about 0.06 even without
    // damping.
    finalDelay.write(now, decayDiffuser.process(now, decay * damped, -decayDiffusion));
}

// Both channels hear the whole tank, but through different taps, which keeps left and right apart.
// It must run after both halves have processed the frame, so that their lines stand at the same
// clock.
inline float PlateReverbDSP::TankHalf::listen(std::uint32_t now, const TankHalf& opposite) const {
    const float own = longDelay.read(now, ownTaps.early) + longDelay.read(now, ownTaps.secondEarly) +
                      finalDelay.read(now, ownTaps.late) - dampedHistory.read(now, ownTaps.damped);
    const float other = opposite.longDelay.read(now, oppositeTaps.early) +
                        opposite.dampedHistory.read(now, oppositeTaps.damped) +
                        opposite.finalDelay.read(now, oppositeTaps.late);
    return kOutputGain * (own - other);
}

void PlateReverbDSP::buildUserInterface(UI* ui) {
    ui->openVerticalBox("plate");
    for (std::size_t index = 0; index < ParameterCount; ++index) {
        const ParameterSpec& spec = kParameterSpecs[index];
        // The interface keeps this address and writes through it, so the effect must stay where it
        // is in memory while the interface is in use. A new value is picked up by the next
        // compute.
        float* const value = &parameters[index];
        ui->declare(value, spec.orderKey, "");
        if (spec.mapping == Mapping::FilterPole)
            ui->declare(value, "scale", "log");
        ui->declare(value, "symbol", spec.symbol);
        ui->declare(value, "unit", unitOf(spec.mapping));
        ui->addHorizontalSlider(spec.label, value, spec.initial, spec.min, spec.max, spec.step);
    }
    ui->closeBox();
}

void PlateReverbDSP::metadata(Meta* meta) const {
    meta->declare("name", "plate");
    meta->declare("version", "0.5");
}

// Carries over neither parameters nor sound; the new effect needs init before use.
std::unique_ptr<dsp> PlateReverbDSP::clone() const {
    return createPlateReverbDSP();
}

void PlateReverbDSP::init(int sampleRate) {
    // Fills the sine table now, so that the first compute does not have to.
    plateSineTable();
    instanceInit(sampleRate);
}

void PlateReverbDSP::instanceConstants(int sampleRate) {
    givenSampleRate = sampleRate;
    // Must come before any call of toFrames, which uses it. The lower bound keeps the divisions by
    // the rate finite; above the upper one, lengths are computed as for 192000 Hz.
    rate = std::clamp(static_cast<float>(sampleRate), 1.0f, kMaxSampleRate);
    crossfadeStep = 1.0f / static_cast<float>(std::max(toFrames(kCrossfadeSeconds), 1u));

    for (std::size_t index = 0; index < kLeftDiffusers.size(); ++index) {
        // An allpass reads before it writes, so a length of 0 would fetch the oldest sample in its
        // line instead of the current one.
        leftChain.diffusers[index].lengthFrames = std::max(toFrames(kLeftDiffusers[index]), 1u);
        rightChain.diffusers[index].lengthFrames = std::max(toFrames(kRightDiffusers[index]), 1u);
    }

    const auto scaleTaps = [this](const TankDesign::Taps& taps) {
        return Taps{toFrames(taps.early), toFrames(taps.secondEarly), toFrames(taps.damped), toFrames(taps.late)};
    };
    const auto scaleHalf = [&](TankHalf& half, const TankDesign& design) {
        half.modulatedSeconds = design.modulatedAllpass;
        half.longDelayFrames = toFrames(design.longDelay);
        half.decayDiffuser.lengthFrames = std::max(toFrames(design.decayDiffuser), 1u);
        // The extra frame keeps this from being 0: compute asks each half for its output before
        // process has written the frame.
        half.finalDelayFrames = toFrames(design.finalDelay) + 1;
        half.ownTaps = scaleTaps(design.ownTaps);
        half.oppositeTaps = scaleTaps(design.oppositeTaps);
    };
    scaleHalf(halfA, kHalfA);
    scaleHalf(halfB, kHalfB);
}

// Changes only the targets; the controls in use glide there, unless instanceClear follows.
void PlateReverbDSP::instanceResetUserInterface() {
    std::ranges::transform(kParameterSpecs, parameters.begin(), &ParameterSpec::initial);
}

void PlateReverbDSP::instanceClear() {
    // The controls start from 0 and glide up, with a time constant of about 23 ms.
    smoothedControls = {};
    modulatorPhase = 0.0f;
    clock = 0;
    leftChain.clear();
    rightChain.clear();
    halfA.clear();
    halfB.clear();
}

std::uint32_t PlateReverbDSP::toFrames(float seconds) const {
    // Rounds down, and turns negative times into 0. With 0.0f as the first argument of max, NaN
    // gives 0 as well.
    return static_cast<std::uint32_t>(std::min(std::max(0.0f, seconds * rate), kMaxDelayFrames));
}

// Run once per compute call, which keeps the exponentials out of the frame loop.
PlateReverbDSP::Controls PlateReverbDSP::glideIncrements() const {
    Controls increments{};
    for (std::size_t index = 0; index < ParameterCount; ++index) {
        const float value = parameters[index];
        switch (kParameterSpecs[index].mapping) {
        case Mapping::Milliseconds:
            increments[index] = kMillisecondGlide / rate * value;
            break;
        case Mapping::Percent:
            increments[index] = kPercentGlide / rate * value;
            break;
        case Mapping::FilterPole:
            // Turns a cutoff into the pole of a one-pole filter: 5500 Hz at 48000 Hz gives
            // exp(-0.72), about 0.49. The pole glides, not the frequency.
            increments[index] = kGlidePerSecond / rate * std::exp(-kTwoPi / rate * value);
            break;
        case Mapping::Hertz:
            increments[index] = kGlidePerSecond / rate * value;
            break;
        }
    }
    return increments;
}

void PlateReverbDSP::compute(int count, float** inputs, float** outputs) {
    const SineTable& sine = plateSineTable();
    const Controls increments = glideIncrements();
    const float glidePole = 1.0f - kGlidePerSecond / rate;
    const float secondsPerFrame = 1.0f / rate;
    Controls controls = smoothedControls;

    for (int index = 0; index < count; ++index) {
        // The count may wrap round, since the capacities of the delay lines are powers of two and
        // divide its range evenly.
        const std::uint32_t now = clock++;
        for (std::size_t which = 0; which < controls.size(); ++which)
            controls[which] = glidePole * controls[which] + increments[which];

        const std::uint32_t predelayFrames = toFrames(controls[PredelayMs]);
        const float decay = controls[DecayPercent];
        // Both feeds are taken before either half moves on, so neither sees the other's new frame.
        // Both inputs are also read before an output is written, so the two may share buffers.
        const float intoA =
            rightChain.process(now, inputs[1][index], predelayFrames, controls) + decay * halfB.output(now);
        const float intoB =
            leftChain.process(now, inputs[0][index], predelayFrames, controls) + decay * halfA.output(now);

        // Kept within one turn, so the phase does not lose precision as time passes.
        modulatorPhase = fractionalPart(modulatorPhase + secondsPerFrame * controls[ModulatorFrequencyHz]);
        // A quarter turn ahead of the other half, so the two delays do not swing together. A depth
        // of 0.5 ms moves each by up to 24 frames at 48000 Hz.
        const float swingA = controls[ModulatorDepthMs] * sine(fractionalPart(modulatorPhase + 0.25f));
        const float swingB = controls[ModulatorDepthMs] * sine(modulatorPhase);
        halfA.process(now, intoA, toFrames(halfA.modulatedSeconds + swingA), crossfadeStep, controls);
        halfB.process(now, intoB, toFrames(halfB.modulatedSeconds + swingB), crossfadeStep, controls);

        outputs[0][index] = halfA.listen(now, halfB);
        outputs[1][index] = halfB.listen(now, halfA);
    }
    // Saved so that the next call continues the glides without a step.
    smoothedControls = controls;
}

// The result has no rate or delay lengths of its own yet; init must follow.
std::unique_ptr<PlateReverbDSP> createPlateReverbDSP() {
    return std::make_unique<PlateReverbDSP>();
}

} // namespace vorn
