#pragma once

#include <array>
#include <span>

namespace vorn::test {

/// A loop's playback written straight from its formulas, one frame at a time, with the library's tanh, sin and fmod.
/// It shares no code with the engine, whose sound is tested against it and whose speed is measured against it.
class PlainLoop {
public:
    using Frame = std::array<double, 2>;

    struct Settings {
        double sampleRate = 48000.0;
        double loopStart = 0.0;
        double loopEnd = 0.0;
        double rate = 1.0;
        double crossfadeSeconds = 0.01;
        double pregain = 1.0;
        double bias = 0.0;
        double bassHz = 110.0;
        double bassBoostDb = 0.0;
        double bassQ = 0.7071067811865476;
        double highpassHz = 0.0; ///< 0 leaves the filter out.
        double lowpassHz = 0.0;
        double filterQ = 0.7071067811865476;
        double gain = 1.0;
        double pan = 0.0;
    };

    /// The loop fades in at its start.
    PlainLoop(std::span<const double> left, std::span<const double> right, const Settings& loopSettings);

    void cutTo(double phase);
    Frame nextFrame();

    /// Rate, gain and pan may be changed between frames.
    Settings settings;

private:
    struct Head {
        double phase = 0.0;
        double rate = 0.0;
        double fade = 0.0;
        double fadeDirection = 0.0; ///< 0 for a head that is stopped.
    };

    struct Biquad {
        double process(double x);

        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    struct Channel {
        std::span<const double> buffer;
        double dcInput = 0.0;
        double dcOutput = 0.0;
        Biquad shelf{};
        std::array<Biquad, 2> highpass{};
        std::array<Biquad, 2> lowpass{};
    };

    Biquad shelfFilter() const;
    Biquad passFilter(double hz, bool isHighpass) const;
    void crossfadeTo(double phase, bool mayBridge);
    double bridgeFrames() const;
    void play(Head& head, double weight, Frame& frame) const;
    Frame readHeads();
    double colour(Channel& channel, double driven) const;

    std::array<Channel, 2> channels;
    Head active;
    Head inactive;
    std::array<Head, 2> bridged; ///< The heads of a fade that was interrupted.
    double bridgeWeight = 0.0;
    double attack;
    double release;
    double follower = 0.0;
};

} // namespace vorn::test
