#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

/// The parts that the plate reverb is made of. All of its delay lines share one clock, `now`, which counts frames.
namespace vorn::plate {

template <std::size_t capacity>
class DelayLine {
public:
    static_assert(std::has_single_bit(capacity));

    void write(std::uint32_t now, float sample) { samples[now % capacity] = sample; }
    /// A delay of 0 gives the sample just written.
    float read(std::uint32_t now, std::uint32_t delayFrames) const { return samples[(now - delayFrames) % capacity]; }
    void clear() { samples.fill(0.0f); }

private:
    // Lines that lay a power of two apart would all be written through the same cache set.
    static constexpr std::size_t kStaggerSamples = 48;

    std::array<float, capacity + kStaggerSamples> samples{};
};

template <std::size_t capacity>
struct Allpass {
    float process(std::uint32_t now, float input, float coefficient) {
        const float delayed = line.read(now, lengthFrames);
        const float stored = input - coefficient * delayed;
        line.write(now, stored);
        return coefficient * stored + delayed;
    }

    std::uint32_t lengthFrames = 1;
    DelayLine<capacity> line;
};

class OnePoleLowpass {
public:
    float process(float input, float pole) {
        state = input + pole * state;
        return (1.0f - pole) * state;
    }

private:
    float state = 0.0f;
};

class OnePoleHighpass {
public:
    float process(float input, float pole) {
        const float previous = state;
        state = input + pole * previous;
        return 0.5f * (1.0f + pole) * (state - previous);
    }

private:
    float state = 0.0f;
};

/// Follows a moving delay without clicks or pitch bends, by crossfading between two taps and moving the silent one.
class CrossfadingTap {
public:
    template <typename Line>
    float read(const Line& line, std::uint32_t now, std::uint32_t delayFrames, float fadeStep) {
        const bool atFirst = position <= 0.0f;
        const bool atSecond = position >= 1.0f;
        if (atFirst && firstDelay != delayFrames) {
            secondDelay = delayFrames;
            velocity = velocity == 0.0f ? fadeStep : 0.0f;
        } else if (atSecond && secondDelay != delayFrames) {
            firstDelay = delayFrames;
            velocity = velocity == 0.0f ? -fadeStep : 0.0f;
        } else if (atFirst || atSecond) {
            velocity = 0.0f;
        }
        position = std::clamp(position + velocity, 0.0f, 1.0f);

        const float first = line.read(now, firstDelay);
        return first + (line.read(now, secondDelay) - first) * position;
    }

private:
    float position = 0.0f;
    float velocity = 0.0f;
    std::uint32_t firstDelay = 0;
    std::uint32_t secondDelay = 0;
};

} // namespace vorn::plate
