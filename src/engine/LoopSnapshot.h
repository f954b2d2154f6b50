#pragma once

#include "engine/voice/FrameSpan.h"

#include <cstdint>

namespace vorn {

/// A loop as a display shows it. Seconds are buffer frames divided by the engine's sample rate.
struct LoopSnapshot {
    bool isPlaying = false;
    bool isRecording = false;
    double positionSeconds = 0.0; ///< At the end of the last block, or where the last cut, stop or load put it.
    double loopLengthSeconds = 0.0;
    double bufferSeconds = 0.0;
    double normalizedPosition = 0.0;    ///< Within the window, wrapped into 0..1.
    double referenceStartSeconds = 0.0; ///< See LoopLayout::referenceSpan.
    double referenceEndSeconds = 0.0;
    double referenceNormalizedPosition = 0.0; ///< Not wrapped.
    double basePlaybackRate = 1.0;
    double playbackRate = 1.0; ///< The active head's rate now: own rate x base rate, with slew and tape stop.
    double panCurrent = 0.0;
    double panTarget = 0.0;
    double volumeDbCurrent = 0.0; ///< -160 for silence.
    double volumeDbTarget = 0.0;
};

/// Where a loop lies in its buffer, and how fast it is meant to go: all that saving needs, without a sample copied.
struct LoopLayout {
    const double* left = nullptr; ///< The caller's own buffer. Read it with copyLiveSamples while the loop can record.
    const double* right = nullptr;
    std::uint32_t bufferFrames = 0;
    FrameSpan window;             ///< The one in force.
    FrameSpan nextWindow;         ///< The one in force after the next block has run the changes now queued.
    FrameSpan recordedSpan;       ///< The window and all recorded material, post-roll included; what an export states.
    FrameSpan referenceSpan;      ///< The window of the last recording or the span loaded; without either, the window.
    FrameSpan contentSpan;        ///< Outside it the buffer is silent. Empty for a loop that is new or cleared.
    bool hasRecordedSpan = false; ///< Whether referenceSpan comes from a recording or a load.
    double sampleRate = 0.0;
    double basePlaybackRate = 1.0; ///< The audio's own sample rate over the engine's.
    double playbackRate = 1.0;     ///< The loop's own rate as last set, without the base rate.
};

} // namespace vorn
