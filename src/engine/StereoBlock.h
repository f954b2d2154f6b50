/*
 * Supplies zeroed two-channel sample buffers, and the scaled copy and mix loops that run over one
 * channel at a time.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn {

/// Two channels of working space.
struct StereoBlock {
    explicit StereoBlock(std::size_t frames = 0) : left(frames), right(frames) {}

    // Asks only the left channel, so the two must be kept equally long.
    std::size_t size() const { return left.size(); }

    // Zeroes the first `frames` samples and leaves the rest; `frames` must not exceed size(), as
    // fill_n checks no bounds.
    void clear(std::size_t frames) {
        std::fill_n(left.begin(), frames, 0.0);
        std::fill_n(right.begin(), frames, 0.0);
    }

    std::vector<double> left;
    std::vector<double> right;
};

/// destination = source x gain
inline void copyScaled(const double* source, double gain, double* destination, std::size_t frames) {
    for (std::size_t frame = 0; frame < frames; ++frame)
        destination[frame] = source[frame] * gain;
}

/// destination += source x gain
inline void addScaled(const double* source, double gain, double* destination, std::size_t frames) {
    for (std::size_t frame = 0; frame < frames; ++frame)
        destination[frame] += source[frame] * gain;
}

} // namespace vorn
