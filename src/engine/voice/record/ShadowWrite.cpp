/*
 * Lays a second, faded copy of a running write beyond the opposite edge of the loop window. Each
 * write that the transport makes near an edge goes into a ring of recent writes and, once the
 * copies are active, on to both edge copies, which turn its index into a depth inside one edge and
 * a target beyond the other. Consecutive depths form a run, whose state decides how the copy fades
 * and what happens when it stops short. Runs are ended or dropped before the edges are aimed
 * again, since ending one still reads the old reach.
 */
#include "engine/voice/record/ShadowWrite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vorn {
namespace {

/// The share of a write at `step` of a fade `frames` long, from nearly nothing at 1 to nearly all at the last.
double fadeShare(std::uint32_t step, std::uint32_t frames) {
    // Dividing by `frames + 1` keeps the share off exactly 0 and 1: a fade of 3 frames gives about
    // 0.15, 0.5 and 0.85.
    return 0.5 - 0.5 * std::cos(std::numbers::pi * step / (frames + 1.0));
}

} // namespace

void ShadowWrite::prepare(double sampleRate) {
    afterEnd = EdgeCopy(sampleRate, 1);
    beforeStart = EdgeCopy(sampleRate, -1);
}

void ShadowWrite::begin(LoopBuffer& buffer, std::uint64_t hold) {
    // Dropping a run, unlike ending it, leaves what it laid in the buffer with no fade back.
    afterEnd.dropRun();
    beforeStart.dropRun();
    aimAndCatchUp(buffer, hold);
}

void ShadowWrite::move(LoopBuffer& buffer, std::uint64_t hold) {
    // An unchanged window must not cut a run in progress. A new `hold` alone therefore does not
    // aim the copies again.
    if (buffer.window() == window)
        return;
    afterEnd.endRun(buffer, false);
    beforeStart.endRun(buffer, false);
    aimAndCatchUp(buffer, hold);
}

void ShadowWrite::breakOff(CoreTransport& transport, LoopBuffer& buffer) {
    // A place comes back only from a run that was heading outwards and stopped short. It is handed
    // on with the gains of the last copied frame, bounded by the window's edge on that side.
    if (const auto onward = afterEnd.endRun(buffer, true))
        transport.departFrom(onward->place, onward->mix, {window.end, std::numeric_limits<std::uint32_t>::max()});
    if (const auto onward = beforeStart.endRun(buffer, true))
        transport.departFrom(onward->place, onward->mix, {0, window.start});
    forget();
}

void ShadowWrite::forget() {
    active = false;
    // `recentNext` can stay where it is, since the oldest entry is found by counting back
    // `recentCount` from it.
    recentCount = 0;
    nearFrames = kNearFrames;
    afterEnd.disarm();
    beforeStart.disarm();
}

void ShadowWrite::leaveEdges(LoopBuffer& buffer) {
    // An empty ring tells `mirror` that the edges have been left, so the runs are not ended again
    // in each frame, and no later catch-up joins on to writes from before the jump. The copies
    // stay active and aimed.
    recentCount = 0;
    afterEnd.endRun(buffer, false);
    beforeStart.endRun(buffer, false);
}

void ShadowWrite::mirrorNearEdge(const CoreTransport& transport, LoopBuffer& buffer) {
    const auto indices = transport.lastWriteActivitySnapshot();
    const auto input = transport.lastWrittenInput();
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const Written write{indices[k], input[k], transport.dueMix(k)};
        // The write enters the ring before it is copied, because `copy` looks for its predecessor
        // second from the end. Writes are kept while the copies are inactive too, so that `begin`
        // has something to catch up with.
        recent[recentNext] = write;
        recentNext = (recentNext + 1) % kFadeFrames;
        recentCount = std::min(recentCount + 1, kFadeFrames);
        if (active)
            copy(write, buffer);
    }
}

void ShadowWrite::aimAndCatchUp(LoopBuffer& buffer, std::uint64_t hold) {
    active = true;
    window = buffer.window();
    const std::uint32_t length = window.length();
    afterEnd.aim(hold, std::min(length, buffer.whole().end - window.end), window.start, window.end);
    // Before a window at the buffer's start there is no room, and the edges wrap round unused.
    beforeStart.aim(hold, std::min(length, window.start), window.end - 1, window.start - 1);
    nearFrames = std::max(afterEnd.reach(), beforeStart.reach()) + kNearFrames;
    catchUp(afterEnd, buffer);
    catchUp(beforeStart, buffer);
}

void ShadowWrite::copy(const Written& write, LoopBuffer& buffer) {
    // A copy whose neighbour on the edge's side the pass has just written goes on from it, as after the pass comes
    // round at an edge that has since moved. No frame lies a whole buffer of frames away.
    const std::uint32_t previous =
        recentCount > 1 ? recentWrite(recentCount - 2).index : std::numeric_limits<std::uint32_t>::max();
    afterEnd.copy(write, previous, buffer);
    beforeStart.copy(write, previous, buffer);
}

void ShadowWrite::catchUp(EdgeCopy& side, LoopBuffer& buffer) {
    // Back from the newest, each is one deeper than the one after it.
    std::uint32_t count = 0;
    // Going back in time, the depths must rise by one, as 3, 4, 5: the pass is then heading for
    // the edge. A pass heading away gives falling depths, and the count stops at 1.
    for (; count < recentCount; ++count) {
        const std::uint32_t depth = side.depthOf(recentWrite(recentCount - 1 - count).index);
        if (depth >= side.reach() || (count > 0 && depth != side.depthOf(recentWrite(recentCount - count).index) + 1))
            break;
    }
    // A single write shows no direction, so there is no approach to catch up with.
    if (count < 2)
        return;
    const bool beginsAtEnd = side.isAtEnd(side.depthOf(recentWrite(recentCount - count).index), 1);
    for (std::uint32_t n = 0; n < count; ++n)
        side.writeAgain(recentWrite(recentCount - count + n), buffer, beginsAtEnd ? 1.0 : fadeShare(n + 1, count));
}

void ShadowWrite::EdgeCopy::aim(std::uint64_t hold, std::uint32_t room, std::uint32_t sourceFrom,
                                std::uint32_t targetFrom) {
    holdDepth = static_cast<std::uint32_t>(std::min<std::uint64_t>(hold, room));
    // With a hold of 1000, room for 2000 frames gives a reach of 1256, and room for 1100 gives
    // 1100. A hold of 0 switches the copy off, as no depth lies below a reach of 0.
    reachDepth = holdDepth == 0 ? 0 : std::min(holdDepth + kFadeFrames, room);
    sourceEdge = sourceFrom;
    targetEdge = targetFrom;
}

void ShadowWrite::EdgeCopy::copy(const Written& write, std::uint32_t previous, LoopBuffer& buffer) {
    const std::uint32_t depth = depthOf(write.index);
    if (depth >= reachDepth)
        return;
    const std::uint32_t target = targetOf(depth);
    // The pass has jumped: what the run laid fades back.
    if (!continuesRun(depth))
        endRun(buffer, false);
    follow(depth, previous + outward() == target);
    lay(target, write, buffer, fadeInShare() * fadeOutShare(depth));
}

void ShadowWrite::EdgeCopy::writeAgain(const Written& write, LoopBuffer& buffer, double share) {
    const std::uint32_t depth = depthOf(write.index);
    follow(depth, false);
    // `follow` works out a fade in at a run's second frame. Clearing it keeps that fade from
    // following the one in `share`, so ordinary copying carries the run on whole.
    fadeInFrames = 0;
    lay(targetOf(depth), write, buffer, share * fadeOutShare(depth));
}

std::optional<ShadowWrite::Onward> ShadowWrite::EdgeCopy::endRun(LoopBuffer& buffer, bool mayGoOn) {
    const bool shortOfEnd = runFrames > 0 && !isAtEnd(lastDepth, runStep);
    const std::uint32_t frames = std::min(runFrames, kFadeFrames);
    runFrames = 0;
    if (!shortOfEnd)
        return std::nullopt;
    if (runStep > 0 && mayGoOn) {
        const double way = outwardStep;
        return Onward{{static_cast<double>(lastTarget) + way, way}, lastMix};
    }
    // Steps back over the laid frames from the newest: that one returns almost wholly to the
    // covered audio, the earliest hardly at all. A run of one frame has no direction and is
    // blended half and half.
    const auto back = static_cast<std::uint32_t>(runStep * outwardStep);
    for (std::uint32_t step = 0; step < frames; ++step) {
        const Covered& place = covered[(lastTarget - back * step) % kFadeFrames];
        const double share = fadeShare(step + 1, frames);
        buffer.write(place.index, share * buffer.at(place.index) + (1.0 - share) * place.audio);
    }
    return std::nullopt;
}

bool ShadowWrite::EdgeCopy::continuesRun(std::uint32_t depth) const {
    // The unsigned difference becomes -1 when the depth falls by one. A run's second frame may go
    // either way and fixes the direction; turning round after that ends the run.
    const auto step = static_cast<int>(depth - lastDepth);
    return runFrames > 0 && (step == 1 || step == -1) && (runFrames == 1 || step == runStep);
}

void ShadowWrite::EdgeCopy::follow(std::uint32_t depth, bool goesOn) {
    if (continuesRun(depth)) {
        const auto step = static_cast<int>(depth - lastDepth);
        // The count does not yet include this frame, so 1 means the second frame, the first at
        // which the direction is known.
        if (runFrames == 1)
            fadeInFrames = fadeInLength(step);
        runStep = step;
    } else {
        runStart = depth;
        runStep = 0;
        runFrames = 0;
        goesOnFromPass = goesOn;
    }
    ++runFrames;
    lastDepth = depth;
}

void ShadowWrite::EdgeCopy::lay(std::uint32_t target, const Written& write, LoopBuffer& buffer, double share) {
    const StereoFrame held = buffer.at(target);
    // The old audio has to be saved before the write replaces it. Any 256 neighbouring targets
    // fall into different slots, which is as far back as `endRun` goes.
    covered[target % kFadeFrames] = {target, held};
    buffer.write(target, held + share * (mixedFrame(held, keepFilter, write.input, write.mix) - held));
    lastTarget = target;
    // The same write, as gains of its own.
    lastMix = {1.0 + share * (clampGainControl(write.mix.bufferKeepGain) - 1.0), share * write.mix.inputWriteGain,
               write.mix.bufferKeepFilterCutoffHz};
}

double ShadowWrite::EdgeCopy::fadeInShare() const {
    if (fadeInFrames == 0 && runFrames > 1)
        return 1.0;
    // On the first frame the direction is still open, so a start at either end counts as whole.
    // Elsewhere the run starts at the lowest step of the longest fade.
    if (runStep == 0)
        return isAtEnd(runStart, 0) || goesOnFromPass ? 1.0 : fadeShare(1, kFadeFrames);
    return runFrames >= fadeInFrames ? 1.0 : fadeShare(runFrames, fadeInFrames);
}

std::uint32_t ShadowWrite::EdgeCopy::fadeInLength(int way) const {
    if (isAtEnd(runStart, -way) || goesOnFromPass)
        return 0;
    // A run going in from depth 99 gets 100 frames, so its hundredth frame, at depth 0, is whole.
    return std::min(way > 0 ? reachDepth - runStart : runStart + 1, kFadeFrames);
}

double ShadowWrite::EdgeCopy::fadeOutShare(std::uint32_t depth) const {
    // With a hold of 1000 and a reach of 1256, depth 1000 takes step 256 of the fade and depth
    // 1255 takes step 1.
    return depth < holdDepth ? 1.0 : fadeShare(reachDepth - depth, reachDepth - holdDepth);
}

} // namespace vorn
