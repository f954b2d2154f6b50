/*
 * Keeps a loop's samples and its window, recorded, content and reference spans in step. Binding
 * sets the spans without touching audio; loading and clearing then rewrite both, and reads near
 * the buffer's ends wrap round to the other end.
 */
#include "engine/voice/LoopBuffer.h"

#include <cmath>

namespace vorn {

double wrapFromOutside(double phase, FrameSpan span) {
    const double length = span.length();
    // The remainder takes the sign of its dividend. In {100, 200}, phase 95 leaves -5, which
    // becomes 95 and lands on 195.
    const double remainder = std::fmod(phase - span.start, length);
    const double wrapped = span.start + (remainder < 0.0 ? remainder + length : remainder);
    // A phase a hair before the start rounds to the end itself, which may lie outside the buffer.
    return wrapped < span.end ? wrapped : span.start;
}

void LoopBuffer::bind(double* leftChannel, double* rightChannel, std::uint32_t frameCount, FrameSpan loopWindow) {
    left = leftChannel;
    right = rightChannel;
    frames = frameCount;
    // Below this the furthest neighbour read, index + 2, is at most the last frame.
    lastInteriorPhase = frameCount - 2.0;
    windowSpan = recordedSpan = windowWhenEmptied = loopWindow;
    contentSpan = {};
    reference.reset();
}

void LoopBuffer::load(const double* sourceLeft, const double* sourceRight, std::uint32_t frameCount) {
    const FrameSpan tail{frameCount, frames};
    if (sourceLeft == left && sourceRight == right) {
        // Frames outside the content span are already zero, so only the old content past the new
        // end needs silencing.
        zero(tail.intersectedWith(contentSpan));
    } else {
        for (std::uint32_t index = 0; index < frameCount; ++index)
            store(index, StereoFrame{sourceLeft[index], sourceRight[index]});
        zero(tail);
    }
    windowSpan = contentSpan = {0, frameCount};
    setRecorded(windowSpan);
}

void LoopBuffer::clear() {
    zero(whole());
    bind(left, right, frames, windowSpan);
}

void LoopBuffer::setWindow(FrameSpan span) {
    windowSpan = span;
    // A window that overlaps or touches the recorded span leaves it alone. One set apart extends
    // it over the gap: {0, 100} and window {150, 200} give {0, 200}.
    if (span.end < recordedSpan.start || recordedSpan.end < span.start)
        claimAsRecorded(span);
}

double LoopBuffer::normalizeHeadPosition(double phase) const {
    return windowSpan.isEmpty() ? 0.0 : (wrapToLoopRange(phase) - windowSpan.start) / windowSpan.length();
}

StereoFrame LoopBuffer::readAcrossBufferEdge(double phase) const {
    const double index = std::floor(phase);
    const auto neighbour = [&](double offset) { return at(wrapFrameIndex(index + offset, whole())); };
    return hermite4Point3rdOrder(neighbour(-1.0), neighbour(0.0), neighbour(1.0), neighbour(2.0), phase - index);
}

void LoopBuffer::zero(FrameSpan span) {
    for (std::uint32_t index = span.start; index < span.end; ++index)
        store(index, StereoFrame{});
}

} // namespace vorn
