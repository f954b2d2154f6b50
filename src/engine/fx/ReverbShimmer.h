#pragma once

#include <array>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace vorn {

/// A reverb tank that is heard, and fed back, through two crossfading grains at twice the speed, so that every pass
/// climbs an octave. The output is the grains alone, the same on both channels, and repeats exactly after `reset`.
///
/// All of the tank's elements lie one after another in a single ring whose origin moves down by a sample each frame:
/// what an element writes at its near end turns up at its far end.
class ReverbShimmer {
public:
    /// Allocates. Until then the shimmer is silent.
    void prepare(double sampleRate);
    void reset();

    /// The amount is a factor of 0 to 2. Samples that are not finite count as silence.
    std::pair<double, double> processSample(double left, double right, double amount);
    void processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                      std::size_t frames, double amount);

private:
    enum Element : std::size_t {
        Diffuser1,
        Diffuser2,
        Diffuser3,
        Diffuser4,
        ModulatedAllpassA,
        AllpassA,
        DelayA,
        ModulatedAllpassB,
        AllpassB,
        DelayB,
        ElementCount,
    };

    /// A coupled-form sine oscillator.
    struct Lfo {
        double next(double radiansPerFrame);

        double x = 1.0;
        double y = 0.0;
    };

    struct Grains {
        int offsetA = 0; ///< Fading out.
        int offsetB = 0;
        int counter = 0;
        int increment = 0;
    };

    struct Tank {
        int origin = 0;
        Lfo lfoA;
        Lfo lfoB;
        double feedback = 0.0;
        double lowpass = 0.0;
        double offset = 0.0;
        double outputLowpass = 0.0;
    };

    double processFrame(double left, double right, double grainGain);
    double& cell(int position) { return ring[static_cast<std::size_t>((tank.origin + position) & mask)]; }
    double diffuse(Element element, double input, double delayed);
    double allpass(Element element, double input);
    double modulatedAllpass(Element element, double input, double lfo);
    double delay(Element element, double input);
    double readGrains();
    void startNextGrain();
    int scaleSamples(int samples) const;
    int randomBelow(int powerOfTwo);

    std::vector<double> ring;
    int mask = 0;
    double scale = 1.0;
    double lfoFactor = 1.0;
    int crossfadeLength = 1;
    std::array<int, ElementCount + 1> edges{}; ///< An element lies between its own edge and the next.
    Tank tank;
    Grains grains;
    std::mt19937 random;
};

} // namespace vorn
