#pragma once

#include "engine/voice/Curves.h"
#include "engine/voice/FrameSpan.h"
#include "engine/voice/StereoFrame.h"
#include "support/SampleAccess.h"

#include <cstdint>
#include <optional>

namespace vorn {

/// Brings a phase (a position in frames) into a span that is not empty, as if the span repeated for ever.
/// A phase that is not finite gives the span's start.
double wrapFromOutside(double phase, FrameSpan span);

inline double wrapIntoSpan(double phase, FrameSpan span) {
    return phase >= span.start && phase < span.end ? phase : wrapFromOutside(phase, span);
}

inline std::uint32_t wrapFrameIndex(double phase, FrameSpan span) {
    return static_cast<std::uint32_t>(wrapIntoSpan(phase, span));
}

/// A loop's audio, which the caller owns, and the spans that give it meaning.
class LoopBuffer {
public:
    /// Takes over channels that are presumed silent, without touching them.
    void bind(double* leftChannel, double* rightChannel, std::uint32_t frameCount, FrameSpan loopWindow);

    /// Makes the first frames the whole loop. Audio that already lies in the buffer is not copied.
    void load(const double* sourceLeft, const double* sourceRight, std::uint32_t frameCount);
    void clear();

    bool fits(FrameSpan span) const { return !span.isEmpty() && span.end <= frames; }
    FrameSpan whole() const { return {0, frames}; }

    /// What the heads loop over.
    FrameSpan window() const { return windowSpan; }
    void setWindow(FrameSpan span);

    /// The frames that hold recorded material, post-roll included.
    FrameSpan recorded() const { return recordedSpan; }
    void setRecorded(FrameSpan span) { reference = recordedSpan = span; }
    void claimAsRecorded(FrameSpan span) { recordedSpan = recordedSpan.joinedWith(span); }

    /// The window as it was when recording last stopped or audio was loaded. Displays measure against it.
    bool hasReference() const { return reference.has_value(); }
    FrameSpan referenceSpan() const { return reference.value_or(windowWhenEmptied); }
    void takeWindowAsReference() { reference = windowSpan; }

    /// The frames that can be non-zero.
    FrameSpan content() const { return contentSpan; }
    void setContent(FrameSpan span) { contentSpan = span.intersectedWith(whole()); }

    double wrapToLoopRange(double phase) const { return wrapIntoSpan(phase, windowSpan); }
    /// The phase as a fraction of the window, 0 <= x < 1.
    double normalizeHeadPosition(double phase) const;

    StereoFrame at(std::size_t index) const { return StereoFrame{left[index], right[index]}; }

    void write(std::uint32_t index, StereoFrame frame) {
        store(index, frame);
        if (!recordedSpan.contains(index))
            claimAsRecorded({index, index + 1});
        if (!contentSpan.contains(index))
            contentSpan = contentSpan.joinedWith({index, index + 1});
    }

    /// Reads past the window's edges into the buffer around it, and past the buffer's end into its start.
    StereoFrame readHermiteAtPhase(double phase) const {
        if (!(phase >= 1.0 && phase < lastInteriorPhase)) [[unlikely]]
            return readAcrossBufferEdge(phase);
        const auto index = static_cast<std::int64_t>(phase);
        return hermite4Point3rdOrder(at(index - 1), at(index), at(index + 1), at(index + 2),
                                     phase - static_cast<double>(index));
    }

private:
    void store(std::uint32_t index, StereoFrame frame) {
        storeSample(left[index], frame[kLeft]);
        storeSample(right[index], frame[kRight]);
    }

    StereoFrame readAcrossBufferEdge(double phase) const;
    void zero(FrameSpan span);

    double* left = nullptr;
    double* right = nullptr;
    std::uint32_t frames = 0;
    double lastInteriorPhase = 0.0;
    FrameSpan windowSpan;
    FrameSpan recordedSpan;
    FrameSpan contentSpan;
    FrameSpan windowWhenEmptied;
    std::optional<FrameSpan> reference;
};

} // namespace vorn
