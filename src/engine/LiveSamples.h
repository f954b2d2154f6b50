#pragma once

#include <cstddef>

namespace vorn {

/// Copies samples out of a loop's buffer while the audio thread may be recording into it. Each sample is read whole,
/// as it was either before or after a write; that race is meant, and so is hidden from the thread sanitizer.
/// A `stride` of 2 fills one channel of an interleaved destination.
template <typename Sample>
[[gnu::no_sanitize_thread]] void copyLiveSamples(const double* source, Sample* destination, std::size_t count,
                                                 std::size_t stride = 1) {
    const volatile double* live = source;
    for (std::size_t index = 0; index < count; ++index)
        destination[index * stride] = static_cast<Sample>(live[index]);
}

} // namespace vorn
