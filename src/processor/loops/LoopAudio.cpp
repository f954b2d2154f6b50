#include "processor/loops/LoopAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vorn {
namespace {

constexpr std::size_t kHugePageBytes = 2 << 20;
constexpr int kDecodeChunkFrames = 1 << 16;

std::atomic<std::uint64_t> nextSerial{1};

double* allocateSilence(std::size_t samples) {
    const std::size_t bytes = samples * sizeof(double);
    const bool huge = bytes >= kHugePageBytes;
    const std::size_t wholePageBytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* memory = huge ? std::aligned_alloc(kHugePageBytes, wholePageBytes) : std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    // Huge pages are mapped several times faster, and spare the play heads most of their TLB misses.
    if (huge)
        madvise(memory, bytes - bytes % kHugePageBytes, MADV_HUGEPAGE);
    return static_cast<double*>(std::memset(memory, 0, bytes));
}

} // namespace

LoopAudio::LoopAudio(std::uint32_t frames)
    : samples(allocateSilence(std::size_t{2} * frames)), frameCount(frames), serial(nextSerial++) {}

std::shared_ptr<LoopAudio> allocateLoopAudio(std::uint32_t frames, juce::String* error) {
    juce::String reason = "required-frames-zero";
    try {
        if (frames > 0)
            return std::make_shared<LoopAudio>(frames);
    } catch (const std::bad_alloc&) {
        reason = "buffer-allocation-bad_alloc";
    } catch (const std::exception& exception) {
        reason = "buffer-allocation-exception(" + juce::String(exception.what()) + ")";
    } catch (...) {
        reason = "buffer-allocation-unknown-exception";
    }
    if (error)
        *error = reason;
    return nullptr;
}

bool decodeIntoLoopAudio(juce::AudioFormatReader& reader, LoopAudio& audio, std::uint32_t firstFrame) {
    juce::AudioBuffer<float> chunk(reader.numChannels > 1 ? 2 : 1, kDecodeChunkFrames);
    const float* left = chunk.getReadPointer(0);
    const float* right = chunk.getReadPointer(chunk.getNumChannels() - 1);
    for (juce::int64 done = 0; done < reader.lengthInSamples; done += kDecodeChunkFrames) {
        const auto frames = static_cast<int>(std::min<juce::int64>(kDecodeChunkFrames, reader.lengthInSamples - done));
        if (!reader.read(chunk.getArrayOfWritePointers(), chunk.getNumChannels(), done, frames))
            return false;
        std::transform(left, left + frames, audio.left().begin() + firstFrame + done, finiteOrZero);
        std::transform(right, right + frames, audio.right().begin() + firstFrame + done, finiteOrZero);
    }
    return true;
}

} // namespace vorn
