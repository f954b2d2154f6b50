/*
 * Ranges of frames with start included and end excluded, plus the set operations on them. An
 * inverted pair counts as empty, so its length is 0 and not an unsigned wraparound.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace vorn {

/// A half-open range of buffer frames.
struct FrameSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    constexpr bool isEmpty() const { return start >= end; }
    constexpr std::uint32_t length() const { return isEmpty() ? 0 : end - start; }
    constexpr bool contains(std::uint32_t frame) const { return frame >= start && frame < end; }

    constexpr FrameSpan intersectedWith(FrameSpan other) const {
        const FrameSpan common{std::max(start, other.start), std::min(end, other.end)};
        return common.isEmpty() ? FrameSpan{} : common;
    }

    /// The smallest span that covers both.
    constexpr FrameSpan joinedWith(FrameSpan other) const {
        // An empty span adds nothing, wherever it lies. A gap is swallowed: {2, 4} joined with {8,
        // 10} gives {2, 10}.
        if (isEmpty() || other.isEmpty())
            return isEmpty() ? other : *this;
        return {std::min(start, other.start), std::max(end, other.end)};
    }

    constexpr bool operator==(const FrameSpan&) const = default;
};

} // namespace vorn
