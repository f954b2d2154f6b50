#pragma once

#include "engine/voice/HeadState.h"
#include "engine/voice/LoopBuffer.h"

namespace vorn {

/// Whether a phase has left the window in its direction of travel. A rate of 0 counts as forward.
inline bool hasCrossedEdge(double phase, double rate, FrameSpan window) {
    return rate >= 0.0 ? phase >= window.end : phase < window.start;
}

/// The edge at which a head of this rate enters the window.
inline double entryEdge(double rate, FrameSpan window) {
    return rate >= 0.0 ? window.start : window.end;
}

/// Where a head that has just crossed the window's edge goes on. One that came from inside carries the part of its step
/// that lay beyond the edge, so that a lap lasts the window's length over the speed, in either direction. One that came
/// from outside, after the window moved, enters at the edge.
inline double wrapTarget(double phase, double phaseBefore, double rate, FrameSpan window) {
    if (phaseBefore >= window.start && phaseBefore < window.end) [[likely]]
        return wrapIntoSpan(phase, window);
    return entryEdge(rate, window);
}

/// One of the transport's two read heads.
struct SubHead {
    HeadState state = HeadState::Stopped;
    double phase = 0.0;
    double playbackRate = 1.0;
    double fadeValue = 0.0;

    bool isSounding() const { return state != HeadState::Stopped; }

    StereoFrame readHermite(const LoopBuffer& buffer) const {
        const StereoFrame frame = buffer.readHermiteAtPhase(phase);
        return state == HeadState::Playing ? frame : frame * equalPowerGain(fadeValue);
    }

    /// Moves on one frame, and tells whether the head now has to wrap. With looping off it stops at the edge instead.
    bool advanceAndWrap(FrameSpan window, bool loopEnabled) {
        phase += playbackRate;
        if (!hasCrossedEdge(phase, playbackRate, window)) [[likely]]
            return false;
        if (!loopEnabled)
            stopAt(playbackRate >= 0.0 ? window.end : window.start);
        return loopEnabled;
    }

    void stepFade(double increment) {
        if (state == HeadState::FadeIn) {
            fadeValue = std::min(fadeValue + increment, 1.0);
            if (fadeValue == 1.0)
                state = HeadState::Playing;
        } else if (state == HeadState::FadeOut) {
            fadeValue -= increment;
            if (fadeValue <= 0.0)
                stopAt(phase);
        }
    }

    void beginFadeOut(double fromFade) {
        if (isSounding())
            *this = {HeadState::FadeOut, phase, playbackRate, fromFade};
    }

    void stopAt(double restingPhase) { *this = {HeadState::Stopped, restingPhase, playbackRate, 0.0}; }
};

} // namespace vorn
