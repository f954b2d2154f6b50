#include "engine/voice/heads/ReadWriteHead.h"

#include "engine/ParameterRanges.h"
#include "engine/voice/heads/HeadDiagnostics.h"

#include <utility>

namespace vorn {

void ReadWriteHead::reset(double phase) {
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
    const double target = wrapIntoSpan(phase, buffer.whole());
    if (playbackEnabled) {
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
    head_diagnostics::reportSilentCut(target, before, *this);
}

TransportStateSnapshot ReadWriteHead::transportStateSnapshot() const {
    return {playbackEnabled, isAudible(), !playbackEnabled && !hasAnyActiveHead(),
            latchedStop ? latchedStop->phase : active.phase};
}

void ReadWriteHead::beginStop(const LoopBuffer& buffer) {
    latchedStop = {active.phase, false};
    for (SubHead* head : {&active, &inactive})
        if (head->state == HeadState::Playing || head->state == HeadState::FadeIn)
            head->beginFadeOut();
    if (!hasAnyActiveHead())
        finalizeStoppedHeads(buffer);
}

void ReadWriteHead::cancelStop() {
    const LatchedStop stop = *std::exchange(latchedStop, std::nullopt);
    if (stop.movedByCut) {
        fadeInOtherHead(stop.phase, active.playbackRate);
        return;
    }
    for (SubHead* head : {&active, &inactive})
        if (head->state == HeadState::FadeOut)
            head->state = HeadState::FadeIn;
}

void ReadWriteHead::crossfadeTo(double phase, double rate, const char* kind) {
    const SubHead oldActive = active;
    const HeadState oldInactiveState = inactive.state;
    if (active.isSounding())
        active.beginFadeOut();
    fadeInOtherHead(phase, rate);
    head_diagnostics::reportCrossfade(kind, oldActive, oldInactiveState, *this);
}

void ReadWriteHead::fadeInOtherHead(double phase, double rate) {
    inactive = std::exchange(active, {HeadState::FadeIn, phase, rate, 0.0});
}

void ReadWriteHead::triggerBoundaryWrapCut(const LoopBuffer& buffer) {
    crossfadeTo(entryEdge(active.playbackRate, buffer.window()), active.playbackRate, "wrap");
}

void ReadWriteHead::finalizeStoppedHeads(const LoopBuffer& buffer) {
    if (inactive.isSounding())
        std::swap(active, inactive);
    else if (latchedStop)
        park(wrapIntoSpan(latchedStop->phase, buffer.whole()));
}

void ReadWriteHead::park(double phase) {
    active.stopAt(phase);
    inactive = active;
    latchedStop.reset();
}

} // namespace vorn
