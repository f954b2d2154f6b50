/*
 * Steers the pair of heads that plays a loop. A jump or wrap makes the old active head the
 * inactive one and fades a new one in, while a stop fades out whatever sounds and latches the
 * phase to park at. The per-frame code in the class calls back in here when the active head
 * reaches the window's edge or is silent. A cut in the middle of a fade leaves copies of both
 * heads playing beside the live pair until their weight runs out.
 */
#include "engine/voice/heads/ReadWriteHead.h"

#include "engine/ParameterRanges.h"
#include "engine/voice/heads/HeadDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

/// A fade this close to its end is within -80 dB of it.
constexpr double kAsGoodAsFaded = 0.004;

} // namespace

void ReadWriteHead::reset(double phase) {
    // Parking keeps a head's rate, so clearing the head first is what brings the rate back to 1.
    active = {};
    park(phase);
    loopEnabled = true;
    if (playbackEnabled)
        active = {HeadState::Playing, phase, 1.0, 1.0};
}

void ReadWriteHead::setPlaybackEnabled(bool enabled, const LoopBuffer& buffer) {
    // Asking a playing loop to play must not bring back the outgoing head of a crossfade.
    if (enabled == std::exchange(playbackEnabled, enabled))
        return;
    if (!enabled)
        beginStop(buffer);
    else if (latchedStop)
        cancelStop();
    else
        active.state = HeadState::FadeIn;
}

void ReadWriteHead::cutToPositionAndRate(double phase, double rate, const LoopBuffer& buffer) {
    // Wrapped into the whole buffer, not the window, so a cut may land outside the window. A
    // forward head placed before it plays on into it.
    const double target = wrapIntoSpan(phase, buffer.whole());
    if (playbackEnabled) {
        // Has to come first: it copies the heads that the crossfade is about to overwrite.
        bridgeInterruptedFade();
        crossfadeTo(target, clampPlaybackRate(rate), "explicit");
        return;
    }

    const SubHead before = active;
    active.playbackRate = clampPlaybackRate(rate);
    // A head that faded in during a stop would have nothing left to stop it.
    if (latchedStop)
        latchedStop = {target, true};
    else
        park(target);
    if (isReported)
        head_diagnostics::reportSilentCut(target, before, *this);
}

TransportStateSnapshot ReadWriteHead::transportStateSnapshot() const {
    return {playbackEnabled, isAudible(), !playbackEnabled && !hasAnyActiveHead(),
            latchedStop ? latchedStop->phase : active.phase};
}

StereoFrame ReadWriteHead::processBridgedFrame(const LoopBuffer& buffer) {
    StereoFrame before{};
    for (SubHead& head : bridge.heads) {
        if (head.isSounding()) {
            before += head.readHermite(buffer);
            advance(head, buffer);
        }
    }
    // The local copy holds this frame's mix steady, since playing the live heads can start a new
    // bridge or park and clear this one.
    const double weight = bridge.weight = std::max(0.0, bridge.weight - 1.0 / crossfade.bridgeFrames());
    return weight * before + (1.0 - weight) * playHeads(buffer);
}

void ReadWriteHead::bridgeInterruptedFade() {
    // The active head steps if it is still below the full level it is sent out from, the inactive
    // one if it is still heard when dropped. An active fade of 0.5 needs a bridge, 0.997 does not.
    // A bridge already running is kept.
    const bool wouldStep =
        (active.isSounding() && active.fadeValue < 1.0 - kAsGoodAsFaded) || inactive.fadeValue > kAsGoodAsFaded;
    if (wouldStep && !bridge.isRunning())
        bridge = {{active, inactive}, 1.0};
}

void ReadWriteHead::beginStop(const LoopBuffer& buffer) {
    // Latched before the fade, because the heads travel on while they fade out.
    latchedStop = {active.phase, false};
    for (SubHead* head : {&active, &inactive})
        head->beginFadeOut(head->fadeValue);
    if (!hasAnyActiveHead())
        finalizeStoppedHeads(buffer);
}

void ReadWriteHead::cancelStop() {
    // Expects a latched stop. If the active head is the one that was stopped, its fade just turns
    // round at its present level and position.
    const LatchedStop stop = *std::exchange(latchedStop, std::nullopt);
    if (!stop.needsNewHead) {
        active.state = HeadState::FadeIn;
        return;
    }
    if (inactive.isSounding())
        bridgeInterruptedFade();
    fadeInOtherHead(stop.phase, active.playbackRate);
}

void ReadWriteHead::crossfadeTo(double phase, double rate, const char* kind) {
    const SubHead oldActive = active;
    const HeadState oldInactiveState = inactive.state;
    active.beginFadeOut(1.0);
    fadeInOtherHead(phase, rate);
    if (isReported)
        head_diagnostics::reportCrossfade(kind, oldActive, oldInactiveState, *this);
}

void ReadWriteHead::fadeInOtherHead(double phase, double rate) {
    // What the inactive head held is lost here, so callers bridge beforehand where that would be
    // heard.
    inactive = std::exchange(active, {HeadState::FadeIn, phase, rate, 0.0});
}

void ReadWriteHead::triggerBoundaryWrapCut(const LoopBuffer& buffer, double phaseBefore) {
    const FrameSpan window = buffer.window();
    // A window that comes round faster than a bridge is heard as a tone, and its seam is part of the waveform.
    if (window.length() >= std::abs(active.playbackRate) * crossfade.bridgeFrames())
        bridgeInterruptedFade();
    // With a window from 0 to 100, a head going from 99.5 to 101 goes on at 1.
    crossfadeTo(wrapTarget(active.phase, phaseBefore, active.playbackRate, window), active.playbackRate, "wrap");
}

void ReadWriteHead::finalizeStoppedHeads(const LoopBuffer& buffer) {
    // The active head is silent but the other still sounds, so that one takes over. It is not at
    // the latched phase, hence the need for a new head on resuming.
    if (inactive.isSounding()) {
        std::swap(active, inactive);
        if (latchedStop)
            latchedStop->needsNewHead = true;
    } else if (latchedStop) {
        park(wrapIntoSpan(latchedStop->phase, buffer.whole()));
    }
}

void ReadWriteHead::park(double phase) {
    active.stopAt(phase);
    inactive = active;
    latchedStop.reset();
    bridge = {};
}

} // namespace vorn
