#pragma once

#include "engine/VoiceHandle.h"
#include "engine/voice/FrameSpan.h"
#include "engine/voice/Voice.h"

#include <atomic>

namespace vorn {

/// One of the engine's slots: a voice, and what the engine knows about its loop besides.
struct EngineLoop {
    struct Settings {
        double* bufferLeft = nullptr;
        double* bufferRight = nullptr;
        double phaseQuantizationIntervalSeconds = 0.0;
        double phaseOffsetSeconds = 0.0;
    };

    VoiceId id() const { return handle.voiceId; }
    bool fitsBuffer(FrameSpan span) const { return !span.isEmpty() && span.end <= voice.bufferFrames(); }
    FrameSpan window() const { return {voice.loopStartFrame(), voice.loopEndFrame()}; }

    FrameSpan nextWindow() const {
        const FrameSpan queued = queuedWindow.load(std::memory_order_relaxed);
        return queued.isEmpty() ? window() : queued;
    }

    /// Covers the window too: a dump whose window sticks out of its span could not be loaded again.
    FrameSpan recordedSpan() const {
        return window().joinedWith({voice.recordedStartFrame(), voice.recordedEndFrame()});
    }

    bool hasReferenceSpan() const {
        return voice.hasRecordedReferenceSpan() &&
               voice.recordedReferenceStartFrame() < voice.recordedReferenceEndFrame();
    }

    FrameSpan referenceSpan() const {
        return hasReferenceSpan() ? FrameSpan{voice.recordedReferenceStartFrame(), voice.recordedReferenceEndFrame()}
                                  : window();
    }

    void reset() {
        voice.reset();
        handle = {};
        settings = {};
        queuedWindow = FrameSpan{};
    }

    Voice voice;
    VoiceHandle handle;
    Settings settings;
    /// The last window queued for the next block, or empty. Atomic because queueing may overlap a block.
    std::atomic<FrameSpan> queuedWindow;
};

} // namespace vorn
