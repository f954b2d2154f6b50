#include "resources/flute/Flute.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace vorn::flute {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr double kAttackSeconds = 0.11;
constexpr double kReleaseSeconds = 0.3;
constexpr double kVibratoHz = 4.9;
constexpr double kVibratoSemitones = 0.11;
constexpr double kRingingLevel = 0.38;
constexpr double kRushingLevel = 0.05;

/// The partials of a low note blown hard. Soft and high notes come closer to a sine.
constexpr std::array kPartialLevels{1.0, 0.46, 0.27, 0.1, 0.07, 0.025, 0.012};

double smoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

/// Follows its input with a time constant, twice over so that a step has no corner.
class Lag {
public:
    explicit Lag(double seconds, double start = 0.0)
        : coefficient(1.0 - std::exp(-1.0 / (seconds * kSampleRate))), first(start), second(start) {}

    double operator()(double input) {
        first += coefficient * (input - first);
        return second += coefficient * (first - second);
    }

private:
    double coefficient, first, second;
};

/// A state-variable band-pass with unit gain at its centre, which may move (Simper, "Linear trapezoidal SVF").
class BandPass {
public:
    double operator()(double input, double centreHz, double q) {
        const double g = std::tan(std::numbers::pi * centreHz / kSampleRate);
        const double band = (bandState + g * (input - lowState)) / (1.0 + g * (g + 1.0 / q));
        bandState = 2.0 * band - bandState;
        lowState += 2.0 * g * band;
        return band / q;
    }

private:
    double bandState = 0.0, lowState = 0.0;
};

/// White noise from -1 to 1, the same with every standard library.
class Noise {
public:
    explicit Noise(unsigned seed) : generator(seed) {}
    double operator()() {
        return 2.0 * static_cast<double>(generator()) / static_cast<double>(std::mt19937::max()) - 1.0;
    }

private:
    std::mt19937 generator;
};

/// What the player does at one instant.
struct Gesture {
    double midiPitch;
    double force;
    /// The puff of air with which a note starts, 0 to 1.
    double chiff;
};

class Player {
public:
    explicit Player(const Note& first) : fingers(0.006, first.midiNote), lungs(0.07, first.force) {}

    Gesture play(const Note& note, double noteSeconds, double elapsed, double phraseElapsed, double phraseLeft) {
        // A held note swells and eases, and its vibrato comes in once it has settled.
        const double swell = 0.22 * smoothStep(noteSeconds - 0.3) * std::sin(std::numbers::pi * elapsed / noteSeconds);
        const double wander = kWanderGain * unsteadiness(noise());
        vibratoPhase += kTwoPi * kVibratoHz * (1.0 + 0.08 * wander) / kSampleRate;
        const double vibrato = vibratoDepth(smoothStep((elapsed - 0.25) / 0.6)) * std::sin(vibratoPhase);

        // The tone thins for a moment as the keys move, and a breath starts a little flat.
        const double keyDip = keys(1.0 - 0.5 * std::exp(-elapsed / 0.025));
        const double scoop = -0.25 * std::exp(-phraseElapsed / 0.06);
        const double breath = smoothStep(phraseElapsed / kAttackSeconds) * smoothStep(phraseLeft / kReleaseSeconds);

        return {.midiPitch = fingers(note.midiNote) + scoop + kVibratoSemitones * vibrato + 0.02 * wander,
                .force = breath * keyDip * lungs(note.force * (0.82 + swell)) * (1.0 + 0.1 * vibrato + 0.025 * wander),
                .chiff = tongue(std::exp(-phraseElapsed / 0.07) + 0.3 * std::exp(-elapsed / 0.03))};
    }

private:
    /// Brings the slow noise up to a deviation of about 1.
    static constexpr double kWanderGain = 170.0;

    Noise noise{1};
    Lag fingers, lungs, keys{0.004, 1.0}, tongue{0.006}, vibratoDepth{0.03}, unsteadiness{0.05};
    double vibratoPhase = 0.0;
};

class Pipe {
public:
    double sound(const Gesture& gesture) {
        const double pitchHz = 440.0 * std::exp2((gesture.midiPitch - 69.0) / 12.0);
        phase = std::fmod(phase + kTwoPi * pitchHz / kSampleRate, kTwoPi);
        const double brightness = (0.35 + 0.65 * gesture.force) * std::min(1.0, std::pow(400.0 / pitchHz, 0.35));

        // The air is heard twice: ringing in the pipe's resonances, and rushing over the lip plate.
        const double air = noise();
        double tone = 0.0, ringing = 0.0, tilt = 1.0;
        for (std::size_t index = 0; index < kPartialLevels.size(); ++index, tilt *= brightness) {
            const double harmonic = static_cast<double>(index) + 1.0;
            tone += kPartialLevels[index] * tilt * std::sin(harmonic * phase);
            ringing += resonances[index](air, harmonic * pitchHz, 14.0 * harmonic) / std::sqrt(harmonic);
        }
        const double rushing = hiss(lipPlate(air, 2100.0, 0.7)) * (1.0 + 0.5 * std::sin(phase));

        // A soft note is the breathier.
        const double turbulence = std::pow(gesture.force, 0.7) + 1.6 * gesture.chiff;
        return gesture.force * tone + turbulence * (kRingingLevel * ringing + kRushingLevel * rushing);
    }

private:
    Noise noise{2};
    std::array<BandPass, kPartialLevels.size()> resonances;
    BandPass lipPlate;
    Lag hiss{0.00002};
    double phase = 0.0;
};

} // namespace

std::vector<double> playPhrase(std::span<const Note> notes, double beatSeconds) {
    double phraseSeconds = 0.0;
    for (const Note& note : notes)
        phraseSeconds += note.beats * beatSeconds;

    Player player(notes.front());
    Pipe pipe;
    std::vector<double> samples;
    for (const Note& note : notes) {
        const double noteSeconds = note.beats * beatSeconds;
        for (double frame = 0.0; frame < noteSeconds * kSampleRate; ++frame) {
            const double now = static_cast<double>(samples.size()) / kSampleRate;
            samples.push_back(
                pipe.sound(player.play(note, noteSeconds, frame / kSampleRate, now, phraseSeconds - now)));
        }
    }
    return samples;
}

} // namespace vorn::flute
