#pragma once

#include "engine/voice/LoopBuffer.h"

#include <cstdint>

namespace vorn {

/// Once a pass has wrapped, copies what it writes just inside one edge of the window to just outside the other, so that
/// the head fading out beyond that edge hears the same audio as the head fading in.
struct ShadowWrite {
    bool active = false;
    bool reverse = false;
    std::uint64_t holdFrames = 0; ///< How far beyond the edge the copy reaches; 0 until it is known.

    void mirror(std::uint32_t writtenIndex, LoopBuffer& buffer) const {
        const FrameSpan window = buffer.window();
        if (!window.contains(writtenIndex))
            return;
        const std::uint32_t depth = reverse ? window.end - 1 - writtenIndex : writtenIndex - window.start;
        const std::uint32_t room = reverse ? window.start : buffer.whole().end - window.end;
        if (depth < holdFrames && depth < room)
            buffer.write(reverse ? window.start - 1 - depth : window.end + depth, buffer.at(writtenIndex));
    }
};

} // namespace vorn
