#pragma once

#include "support/SampleAccess.h"

#include <cstddef>

namespace vorn {

/// Copies samples out of a loop's buffer while the audio thread may be recording into it. A `stride` of 2 fills one
/// channel of an interleaved destination.
template <typename Sample>
void copyLiveSamples(const double* source, Sample* destination, std::size_t count, std::size_t stride = 1) {
    for (std::size_t index = 0; index < count; ++index)
        destination[index * stride] = static_cast<Sample>(loadSample(source[index]));
}

} // namespace vorn
