/*
 * Picks the buffer indices at which a stopping recording goes on. `begin` places the continuation
 * one write lag beyond the last write; the frames in between come from `nextGapIndex` while a gap
 * is pending, and those after it from `nextContinuationIndex`, which no longer wraps at the
 * window.
 */
#include "engine/voice/record/StoppingWrite.h"

#include "engine/voice/record/WriteCursor.h"

#include <algorithm>

namespace vorn {

void StoppingWrite::begin(std::optional<std::uint32_t> lastWriteIndex, double readPhase, bool inReverse,
                          bool endsAtSeam, const LoopBuffer& buffer) {
    // This resets every field, so the gap has to be set up after it. Without a last write, the
    // index that it sets stands.
    restartAtReadPhase(readPhase, inReverse, buffer);
    gapWindow = buffer.window();
    gapFramesLeft = kWriteLagFrames - 1;
    if (lastWriteIndex) {
        const std::int64_t next = std::int64_t{*lastWriteIndex} + kWriteLagFrames * direction();
        // A window that has just left the last write behind does not bring the stop round to its other edge.
        isGapStraight = endsAtSeam || !gapWindow.contains(*lastWriteIndex);
        index = isGapStraight ? next : wrapFrameIndex(static_cast<double>(next), gapWindow);
    }
    compensating = index == (reverse ? gapWindow.start : gapWindow.end - 1);
}

void StoppingWrite::restartAtReadPhase(double readPhase, bool inReverse, const LoopBuffer& buffer) {
    *this = {};
    reverse = inReverse;
    index = wrapFrameIndex(readPhase - direction(), buffer.window());
}

void StoppingWrite::applyStoppingCompensationIfNeeded(LoopBuffer& buffer) {
    if (!compensating)
        return;
    // For a forward window ending at 1000, the third call claims 1000 up to 1003, cut off at the
    // buffer's end.
    ++compensationFrames;
    const FrameSpan window = buffer.window();
    if (reverse)
        buffer.claimAsRecorded({window.start - std::min(window.start, compensationFrames), window.start});
    else
        buffer.claimAsRecorded(
            {window.end, window.end + std::min(buffer.whole().end - window.end, compensationFrames)});
}

std::uint32_t StoppingWrite::nextGapIndex(const LoopBuffer& buffer) {
    // If the lag were 4, a last forward write at 100 would put `index` at 104, and the gap would
    // give 101, 102 and 103.
    const std::int64_t gapIndex = index - gapFramesLeft-- * direction();
    if (isGapStraight && gapIndex >= 0 && gapIndex < buffer.whole().end)
        return static_cast<std::uint32_t>(gapIndex);
    return wrapFrameIndex(static_cast<double>(gapIndex), gapWindow);
}

std::optional<std::uint32_t> StoppingWrite::nextContinuationIndex(const LoopBuffer& buffer) {
    // The index is signed, so that a reverse stop can step to -1 and stay there, giving none from
    // then on.
    if (index < 0 || index >= buffer.whole().end)
        return std::nullopt;
    const auto current = static_cast<std::uint32_t>(index);
    index += direction();
    return current;
}

} // namespace vorn
