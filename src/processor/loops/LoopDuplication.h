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
    /// Gives how far from its head the source may have written since the last call; empty when it is gone or cleared.
    std::optional<double> recapture(const Gate::Hold& hold);
    void copyFrames(FrameSpan frames);
    void copyAroundHead(double reachFrames);

    LoopCapture source;
    std::uint64_t capturedAtSample = 0;
    bool wasWriting = false;
    NewLoop newLoop;
};

} // namespace vorn
