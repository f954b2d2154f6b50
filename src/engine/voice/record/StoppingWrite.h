#pragma once

#include "engine/voice/LoopBuffer.h"

#include <cstdint>
#include <optional>

namespace vorn {

/// Says where a recording goes on once it begins to stop: first through the gap between the transport's last write and
/// the read head, then straight on, past the window's edge, so that a head fading out there hears what came next.
class StoppingWrite {
public:
    /// Continues after the last frame that the transport wrote or, when it wrote none, from the read head. A pass that
    /// stops just as its head has come round, as a chained take does, holds whole passes: what follows it goes on past
    /// the window's edge, and is not written over the pass's own start.
    void begin(std::optional<std::uint32_t> lastWriteIndex, double readPhase, bool inReverse, bool endsAtSeam,
               const LoopBuffer& buffer);
    /// Starts again at the read head, with no gap, after the window has moved.
    void restartAtReadPhase(double readPhase, bool inReverse, const LoopBuffer& buffer);

    /// A stop that began on the window's last frame claims one more frame beyond it as recorded, in each frame.
    void applyStoppingCompensationIfNeeded(LoopBuffer& buffer);
    void endCompensation() { compensating = false; }

    bool isGapPending() const { return gapFramesLeft > 0; }
    std::uint32_t nextGapIndex(const LoopBuffer& buffer);
    /// None once the buffer's edge is reached.
    std::optional<std::uint32_t> nextContinuationIndex(const LoopBuffer& buffer);

private:
    int direction() const { return reverse ? -1 : 1; }

    bool reverse = false;
    std::int64_t index = -1; ///< Outside the buffer when there is nothing to continue.
    int gapFramesLeft = 0;
    FrameSpan gapWindow;
    bool isGapStraight = false; ///< Past the window's edge, as far as the buffer reaches.
    bool compensating = false;
    std::uint32_t compensationFrames = 0;
};

} // namespace vorn
