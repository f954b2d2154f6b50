/*
 * Merges both channels through four diffusers into a feedback tank, and plays only the octave-up
 * grains read from its ring. prepare sizes the ring and lays out the element edges, then calls
 * reset, which returns the signal, oscillators, grains and random sequence to their start. Each
 * frame runs the elements in ring order, reads the grains midway and moves the origin last.
 */
#include "engine/fx/ReverbShimmer.h"

#include "engine/voice/SampleRate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

// Lengths, offsets and oscillator speeds are given for this rate.
constexpr double kDesignRate = 192000.0;
// In the order of Element, and halved by prepare: 568 makes 284 frames at the design rate, and 142
// / 2 = 71 at 48 kHz.
constexpr std::array kElementLengths{568, 1516, 428, 1108, 2688, 7200, 17812, 3632, 10624, 12652};
constexpr double kRingLength = 131072.0;
constexpr double kLfoARadians = 7.169661652988376e-05;
constexpr double kLfoBRadians = 3.133007139152455e-05;
constexpr double kWobbleCentre = 256.0;
constexpr double kWobbleDepth = 0.3333;
constexpr int kCrossfadeLength = 131072;
constexpr int kFirstOffsetA = 28000;
constexpr int kFirstOffsetB = 32000;
// A grain lasts for two fades, each of 131072 / 8 = 16384 frames at the slowest, while its offset
// shrinks by one a frame. At the design rate 32768 is thus just enough for a drawn offset not to
// fall below 0.
constexpr int kShortestOffset = 32768;
constexpr int kOffsetChoices = 4096;
constexpr int kOffsetSpacing = 4;
constexpr int kSlowestIncrement = 8;
constexpr int kIncrementChoices = 8;

constexpr std::size_t kSmallestRing = 1024;
constexpr std::uint32_t kSeed = 1347176782;
constexpr double kMaxAmount = 2.0;
constexpr double kGrainGain = 0.068359375;
constexpr double kAllpassCoefficient = 0.5;
constexpr double kDecay = 0.96;
constexpr double kLowpassCoefficient = 0.35;
constexpr double kOffsetCoefficient = 0.0012523506095245551;

double ensureFinite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

double follow(double& state, double input, double coefficient) {
    return state += coefficient * (input - state);
}

} // namespace

double ReverbShimmer::Lfo::next(double radiansPerFrame) {
    // y is moved by the x just updated. With the old x every step would enlarge the swing; this
    // way it stays near 1.
    x -= radiansPerFrame * y;
    y += radiansPerFrame * x;
    return y;
}

void ReverbShimmer::prepare(double sampleRate) {
    const double rate = usableSampleRate(sampleRate);
    scale = rate / kDesignRate;
    lfoFactor = kDesignRate / rate;
    // A power of two lets a mask do the wrapping, which also turns an origin of -1 into the last
    // cell. At 44.1 kHz, 30106 cells become 32768.
    ring.resize(std::bit_ceil(std::max(kSmallestRing, static_cast<std::size_t>(std::ceil(kRingLength * scale)))));
    mask = static_cast<int>(ring.size() - 1);
    crossfadeLength = scaleSamples(kCrossfadeLength);
    for (std::size_t element = 0; element < ElementCount; ++element)
        edges[element + 1] = edges[element] + std::max(scaleSamples(kElementLengths[element]) / 2, 1);
    // Comes last because the first grain offsets depend on the new scale.
    reset();
}

void ReverbShimmer::reset() {
    std::ranges::fill(ring, 0.0);
    tank = {};
    grains = {scaleSamples(kFirstOffsetA), scaleSamples(kFirstOffsetB), 0, kSlowestIncrement};
    random.seed(kSeed);
}

std::pair<double, double> ReverbShimmer::processSample(double left, double right, double amount) {
    processBlock(&left, &right, &left, &right, 1, amount);
    return {left, right};
}

void ReverbShimmer::processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                                 std::size_t frames, double amount) {
    if (inLeft == nullptr || inRight == nullptr || outLeft == nullptr || outRight == nullptr)
        return;
    // The two fade weights add up to crossfadeLength, so dividing by it makes them fractions. A
    // NaN has to become 0 beforehand, as clamp does not catch it.
    const double grainGain = std::clamp(ensureFinite(amount), 0.0, kMaxAmount) * kGrainGain / crossfadeLength;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double output = ring.empty() ? 0.0 : processFrame(inLeft[frame], inRight[frame], grainGain);
        outLeft[frame] = outRight[frame] = output;
    }
}

// The calls have to keep the order of Element: an element's far edge is the very cell that the
// next one overwrites as its near edge, so it must be read first. The grains are both the output
// and, at the same gain, part of what goes round the tank.
inline double ReverbShimmer::processFrame(double left, double right, double grainGain) {
    double diffused = allpass(Diffuser2, allpass(Diffuser1, ensureFinite(left)));
    diffused = allpass(Diffuser4, allpass(Diffuser3, diffused + ensureFinite(right)));

    double signal =
        modulatedAllpass(ModulatedAllpassA, diffused + tank.feedback, tank.lfoA.next(kLfoARadians * lfoFactor));
    signal = delay(DelayA, allpass(AllpassA, signal));

    const double pitched = grainGain * readGrains();
    signal = follow(tank.lowpass, (signal + pitched) * kDecay, kLowpassCoefficient);
    // Subtracting the slow average keeps a constant offset from building up round the loop.
    signal -= follow(tank.offset, signal, kOffsetCoefficient);

    signal = modulatedAllpass(ModulatedAllpassB, signal + diffused, tank.lfoB.next(kLfoBRadians * lfoFactor));
    signal = delay(DelayB, allpass(AllpassB, signal));
    tank.feedback = kDecay * follow(tank.outputLowpass, kDecay * signal, kLowpassCoefficient);

    tank.origin = (tank.origin - 1) & mask;
    return ensureFinite(pitched);
}

inline double ReverbShimmer::diffuse(Element element, double input, double delayed) {
    const double stored = input - kAllpassCoefficient * delayed;
    cell(edges[element]) = stored;
    return kAllpassCoefficient * stored + delayed;
}

inline double ReverbShimmer::allpass(Element element, double input) {
    return diffuse(element, input, cell(edges[element + 1]));
}

inline double ReverbShimmer::modulatedAllpass(Element element, double input, double lfo) {
    // At the design rate the tap swings from about 171 to 341 frames short of the far edge, at 48
    // kHz from 43 to 85. Interpolation spares it jumps of a whole frame.
    const double shortening = (lfo * kWobbleDepth + 1.0) * kWobbleCentre * scale;
    const int whole = static_cast<int>(shortening);
    const double fraction = shortening - whole;
    const int position = edges[element + 1] - whole;
    return diffuse(element, input, fraction * cell(position - 1) + (1.0 - fraction) * cell(position));
}

inline double ReverbShimmer::delay(Element element, double input) {
    cell(edges[element]) = input;
    return cell(edges[element + 1]);
}

inline double ReverbShimmer::readGrains() {
    grains.counter += grains.increment;
    if (grains.counter >= crossfadeLength)
        startNextGrain();

    // An offset that shrinks by one while the ring moves by one reads two samples a frame: an octave up.
    const auto read = [this](int& offset) {
        const int position = edges[DelayA + 1] + offset--;
        // The sum takes in both cells that the double step covers, so none is skipped, and it
        // cancels the highest frequency, which would otherwise fold down.
        return cell(position + 1) + cell(position);
    };
    return read(grains.offsetA) * (crossfadeLength - grains.counter) + read(grains.offsetB) * grains.counter;
}

void ReverbShimmer::startNextGrain() {
    // The overshoot carries over: at 44.1 kHz a counter of 30112 against a length of 30106 leaves
    // 6. B, by now near full weight, goes on as A, and the new B starts near 0, so the switch
    // makes no step.
    grains.counter %= crossfadeLength;
    grains.offsetA = grains.offsetB;
    grains.offsetB = scaleSamples(kShortestOffset + kOffsetSpacing * randomBelow(kOffsetChoices));
    grains.increment = kSlowestIncrement + randomBelow(kIncrementChoices);
}

int ReverbShimmer::scaleSamples(int samples) const {
    return std::max(static_cast<int>(std::llround(samples * scale)), 1);
}

// The draw's top bits, which unlike a standard distribution are the same with every library.
int ReverbShimmer::randomBelow(int powerOfTwo) {
    // The result runs from 0 to one below the range: for 8, a draw of 2147483648, half of 2 to the
    // 32nd, gives 4.
    return static_cast<int>(std::uint64_t{random()} * static_cast<std::uint64_t>(powerOfTwo) >> 32);
}

} // namespace vorn
