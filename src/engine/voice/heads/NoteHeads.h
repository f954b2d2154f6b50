#pragma once

#include "engine/ParameterRanges.h"
#include "engine/VoiceHandle.h"
#include "engine/voice/LoopBuffer.h"
#include "engine/voice/heads/Crossfade.h"
#include "engine/voice/heads/NoteEnvelope.h"
#include "engine/voice/heads/SubHead.h"

#include <array>
#include <optional>
#include <span>

namespace vorn {

constexpr double composeNotePlaybackRate(double loopRate, double rateRatio) {
    return clampPlaybackRate(loopRate * rateRatio);
}

/// A head that plays the loop transposed, for as long as a MIDI note sounds.
struct NoteHead {
    /// The position that runs on past the window's edge, fading out, after a wrap.
    struct BoundaryFade {
        double phase = 0.0;
        double weight = 0.0; ///< From 1 down to 0, where the fade is over.
        double increment = 0.0;
    };

    std::uint8_t note = 0;
    double phase = 0.0;
    double rateRatio = 1.0;
    NoteEnvelope envelope{};
    BoundaryFade boundaryFade{};
};

/// A loop's note heads, at most one for each MIDI note.
class NoteHeads {
public:
    static constexpr std::size_t kNoteCount = 128;

    /// Ends every note, and seeds the random start offsets so that each voice has its own sequence.
    void prepare(double sampleRate, VoiceId voiceId);
    void setCrossfade(Crossfade length) { crossfade = length; }
    void setParams(const NotePlaybackParams& newParams);
    const NotePlaybackParams& params() const { return settings; }

    /// A note that already sounds keeps its position and restarts its attack.
    void noteOn(std::uint8_t note, const SubHead& playhead, const LoopBuffer& buffer);
    void noteOff(std::uint8_t note);
    /// Ends every note at once, without a release.
    void clearAllNoteHeads();
    void wrapIntoWindow(const LoopBuffer& buffer);

    /// The sum of all notes for one frame.
    StereoFrame processNoteHeadsFrame(double loopRate, const LoopBuffer& buffer);

    bool isEmpty() const { return count == 0; }
    std::span<const NoteHead> sounding() const { return {heads.data(), count}; }

private:
    NoteHead* find(std::uint8_t note);
    double startPhaseForMode(const SubHead& playhead, const LoopBuffer& buffer) const;
    double randomPercentUpTo(double maxPercent);
    void advanceNotePhase(NoteHead& head, double rate, FrameSpan window) const;

    std::size_t count = 0;
    NotePlaybackParams settings;
    Crossfade crossfade{0.0, kFallbackSampleRate};
    double frameSeconds = 1.0 / kFallbackSampleRate;
    std::optional<double> lastNotePhase;
    std::uint32_t randomState = 1;
    std::array<NoteHead, kNoteCount> heads; ///< The first `count` are sounding.
};

} // namespace vorn
