/*
 * Allocates both channels of a loop as one zeroed block, the right after the left, and gives each
 * buffer a serial number. Constructing a buffer throws on failure, while allocateLoopAudio catches
 * that and returns null with a reason.
 */
#include "processor/loops/LoopAudio.h"

#include "support/AvailableMemory.h"

#include <juce_core/juce_core.h>

#include <sys/mman.h>

#include <atomic>
#include <cstring>

namespace vorn {
namespace {

constexpr std::size_t kHugePageBytes = 2 << 20;

// Atomic, so that buffers made on several threads at once get different numbers.
std::atomic<std::uint64_t> nextSerial{1};

double* allocateSilence(std::size_t samples) {
    const std::size_t bytes = samples * sizeof(double);
    requireAvailableMemory(bytes);
    const bool huge = bytes >= kHugePageBytes;
    // Rounded up because aligned_alloc takes a multiple of the alignment: 3 MiB becomes 4 MiB.
    const std::size_t wholePageBytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* memory = huge ? std::aligned_alloc(kHugePageBytes, wholePageBytes) : std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    // Huge pages are mapped several times faster, and spare the play heads most of their TLB misses.
    if (huge)
        madvise(memory, bytes - bytes % kHugePageBytes, MADV_HUGEPAGE);
    // Writing the zeros is what brings the pages into memory. It comes after madvise, so that this
    // first touch can already use huge pages.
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

} // namespace vorn
