#pragma once

#include "processor/loops/LoopCapture.h"
#include "processor/loops/NewLoop.h"

#include <optional>

namespace vorn {

/// The copy of a loop that goes on playing, and perhaps recording, while it is copied.
class LoopDuplication {
public:
    /// Outside the gate: copies the audio. Empty when the loop is gone, all numbers are taken or memory ran out.
    static std::optional<LoopDuplication> prepare(Gate& gate, VoiceHandle source);

    /// Inside the gate: brings the copy up to date. False when the source has been deleted or cleared meanwhile.
    bool catchUp(const Gate::Hold& hold);

    NewLoop& copy() { return newLoop; }

    /// Inside the same hold: gives the new loop the source's position and transport.
    void followSource(const Gate::Hold& hold, VoiceHandle duplicate) const;

    /// Outside the gate: the line that "VORN_DEBUG_DUPLICATE" asks for.
    void logIfAsked(const Gate& gate, VoiceHandle duplicate) const;

private:
    void copyFrames(FrameSpan frames);
    void copyAroundHead(std::uint64_t elapsedFrames);

    LoopCapture source;
    std::uint64_t copiedAtSample = 0;
    NewLoop newLoop;
};

} // namespace vorn
