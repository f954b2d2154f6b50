#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace juce {
class String;
} // namespace juce

namespace vorn {

/// A loop's two channels. Fill them before the loop is made; from then on the engine writes, and any other thread
/// reads with `copyLiveSamples` or `loadSample` and sees the audio as of some recent moment.
class LoopAudio {
public:
    /// Silent, with every page already in memory so that recording never waits for one. Throws std::bad_alloc.
    explicit LoopAudio(std::uint32_t frames);

    std::uint32_t frames() const { return frameCount; }
    std::span<double> left() { return {samples.get(), frameCount}; }
    std::span<double> right() { return {samples.get() + frameCount, frameCount}; }
    std::span<const double> left() const { return {samples.get(), frameCount}; }
    std::span<const double> right() const { return {samples.get() + frameCount, frameCount}; }

    /// Never the same for two buffers of one process.
    std::uint64_t id() const { return serial; }

private:
    struct Free {
        void operator()(double* memory) const { std::free(memory); }
    };

    std::unique_ptr<double[], Free> samples;
    std::uint32_t frameCount;
    std::uint64_t serial;
};

/// Null on failure, with the reason in `error`: "required-frames-zero", "buffer-allocation-bad_alloc" and the like.
std::shared_ptr<LoopAudio> allocateLoopAudio(std::uint32_t frames, juce::String* error = nullptr);

/// One NaN would ruin a loop, its filters and the reverb for good, so nothing from outside is stored unchecked.
inline double finiteOrZero(float sample) {
    return std::isfinite(sample) ? sample : 0.0f;
}

} // namespace vorn
