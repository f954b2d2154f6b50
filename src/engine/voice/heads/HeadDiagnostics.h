#pragma once

#include "engine/VoiceHandle.h"
#include "engine/voice/RecordState.h"
#include "engine/voice/heads/ReadWriteHead.h"

/// The lines that VORN_DEBUG_HEADS writes to standard error. The switch is read once per process.
namespace vorn::head_diagnostics {

/// Which voice speaks, and when on the engine's timeline.
struct Stamp {
    VoiceId voiceId;
    double seconds;
};

void reportPlayCommand(Stamp stamp, bool enabled, bool previous);
void reportRecordCommand(Stamp stamp, bool enabled, bool previous, RecordState state);
void reportStatus(Stamp stamp, const ReadWriteHead& heads, bool recordEnabled, RecordState state, FrameSpan window);
void reportWindowChange(Stamp stamp, FrameSpan window, const SubHead& active, bool outside, bool forceCut);
void reportCrossfade(const char* kind, const SubHead& oldActive, HeadState oldInactiveState,
                     const ReadWriteHead& heads);
void reportSilentCut(double target, const SubHead& oldActive, const ReadWriteHead& heads);

} // namespace vorn::head_diagnostics
