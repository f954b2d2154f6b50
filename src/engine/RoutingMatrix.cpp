/*
 * Builds the record input of the active voices from the scaled main input and the delayed output
 * of the active voices routed to them. For each block, processBlock runs first and reads the
 * history rings; saveDelayedSource then writes the rendered output into them for later blocks.
 * Gain changes, immediate or scheduled, share validate and applyUpdate. Scheduled ones wait in a
 * sorted list, and processBlock splits the block wherever one comes due.
 */
#include "engine/RoutingMatrix.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

/// Calls visit(ringOffset, blockOffset, frames) for each unbroken run of a ring whose size is a power of two.
template <typename Visit>
void forEachRun(std::size_t ringFrames, std::uint64_t startSample, std::size_t frames, Visit visit) {
    // The mask replaces a modulo and needs the power-of-two size. With a ring of 8, start 13 and 6
    // frames, the first run covers ring frames 5 to 7 and the second covers 0 to 2 with block
    // offset 3. It wraps once at most, so frames must not exceed the ring's size.
    const std::size_t ringOffset = startSample & (ringFrames - 1);
    const std::size_t framesToEdge = std::min(frames, ringFrames - ringOffset);
    visit(ringOffset, 0, framesToEdge);
    if (framesToEdge < frames)
        visit(0, framesToEdge, frames - framesToEdge);
}

} // namespace

// A ring is the longest block rounded up to a power of two, for example 512 for 480. That is
// enough because the delay never exceeds the longest block. The updates are reserved to the limit
// that enqueueUpdate enforces, so inserting one never reallocates.
RoutingMatrix::RoutingMatrix(std::uint32_t voiceCount, std::uint32_t maxBlockFrames)
    : mainInputGains(voiceCount), routeGains(std::size_t{voiceCount} * voiceCount), blockCapacityFrames(maxBlockFrames),
      recordInputs(voiceCount, StereoBlock(maxBlockFrames)),
      sourceHistories(voiceCount, StereoBlock(std::bit_ceil(std::size_t{maxBlockFrames}))) {
    updates.reserve(kUpdateCapacity);
}

Status RoutingMatrix::setSelfRoutingEnabled(bool enabled) {
    // Stored self-route gains stay in the matrix while this is off and take effect again once it
    // is back on.
    selfRouting = enabled;
    return StatusCode::Ok;
}

Status RoutingMatrix::setMainInputGain(VoiceId id, double left, double right) {
    // With kInvalidVoiceId as the source, validate does not mistake the update for a route from
    // the voice to itself.
    return applyUpdate({PendingUpdate::Kind::MainInput, id, kInvalidVoiceId, 0, {left, right}});
}

Status RoutingMatrix::setLoopRouteGain(VoiceId destination, VoiceId source, double left, double right) {
    return applyUpdate({PendingUpdate::Kind::Route, destination, source, 0, {left, right}});
}

Result<StereoGain> RoutingMatrix::getMainInputGain(VoiceId id) const {
    if (!isValidVoice(id))
        return {StatusCode::InvalidVoiceId};
    return {StatusCode::Ok, mainInputGains[id]};
}

Result<StereoGain> RoutingMatrix::getLoopRouteGain(VoiceId destination, VoiceId source) const {
    if (!isValidVoice(destination) || !isValidVoice(source))
        return {StatusCode::InvalidVoiceId};
    // A self-route that is switched off is not an error: the stored gain is left out of the
    // answer.
    if (!isRouteAllowed(destination, source))
        return {StatusCode::Ok};
    return {StatusCode::Ok, routeGains[routeIndex(destination, source)]};
}

Status RoutingMatrix::scheduleMainInputGainChange(VoiceId id, std::uint64_t sampleTime, double left, double right) {
    return enqueueUpdate({PendingUpdate::Kind::MainInput, id, kInvalidVoiceId, sampleTime, {left, right}});
}

Status RoutingMatrix::scheduleLoopRouteGainChange(VoiceId destination, VoiceId source, std::uint64_t sampleTime,
                                                  double left, double right) {
    return enqueueUpdate({PendingUpdate::Kind::Route, destination, source, sampleTime, {left, right}});
}

Status RoutingMatrix::clearMainInputGains() {
    // Scheduled changes are left alone and still apply when they come due.
    std::ranges::fill(mainInputGains, StereoGain{});
    return StatusCode::Ok;
}

Status RoutingMatrix::clearLoopRouteGains() {
    std::ranges::fill(routeGains, StereoGain{});
    return StatusCode::Ok;
}

Status RoutingMatrix::clearAllGains() {
    clearMainInputGains();
    return clearLoopRouteGains();
}

Status RoutingMatrix::clearScheduledUpdates() {
    updates.clear();
    // The index counts into updates, so the two must be reset together.
    appliedUpdates = 0;
    return StatusCode::Ok;
}

Status RoutingMatrix::clearInputsOf(VoiceId id) {
    if (!isValidVoice(id))
        return StatusCode::InvalidVoiceId;
    mainInputGains[id] = {};
    // The routes into one destination lie side by side, so a single fill clears them. Routes out
    // of the voice are untouched.
    std::fill_n(&routeGains[routeIndex(id, 0)], maxVoices(), StereoGain{});
    return StatusCode::Ok;
}

Status RoutingMatrix::removeVoice(VoiceId id) {
    if (const Status cleared = clearInputsOf(id); !cleared.ok())
        return cleared;
    // Routes out of the voice are spread over the table, one for each destination.
    for (VoiceId destination = 0; destination < maxVoices(); ++destination)
        routeGains[routeIndex(destination, id)] = {};
    sourceHistories[id].clear(sourceHistories[id].size());

    // The applied entries go first and the index returns to 0, because the filtering below shifts
    // positions and would leave the index pointing at the wrong entry. With 2 of 5 applied, the
    // filter sees just the 3 that still wait.
    updates.erase(updates.begin(), updates.begin() + static_cast<std::ptrdiff_t>(std::exchange(appliedUpdates, 0)));
    std::erase_if(updates,
                  [id](const PendingUpdate& update) { return update.destination == id || update.source == id; });
    return StatusCode::Ok;
}

Status RoutingMatrix::processBlock(std::uint64_t blockStartSample, std::uint32_t frames, const double* inputLeft,
                                   const double* inputRight, std::span<const VoiceId> activeIds) {
    // An empty block returns before the pointer checks and applies no scheduled change.
    if (frames == 0)
        return StatusCode::Ok;
    if (inputLeft == nullptr || inputRight == nullptr)
        return StatusCode::NullPointer;
    if (frames > blockCapacityFrames)
        return StatusCode::InvalidArgument;
    // All checks precede the first change of state, so a refused block leaves the delay, the gains
    // and the mixed inputs as they were.
    if (!std::ranges::all_of(activeIds, [this](VoiceId id) { return isValidVoice(id); }))
        return StatusCode::InvalidVoiceId;

    // The delay must be at least the block's length, or the routes would read frames that are not
    // rendered yet. It only grows: a block of 128 after blocks of 64 raises it to 128, and later
    // blocks of 64 keep that.
    delayFrames = std::max(delayFrames, frames);
    for (std::size_t offset = 0; offset < frames;) {
        Stretch stretch{blockStartSample + offset, offset, frames - offset};
        applyUpdatesAtSampleTime(stretch.startSample);
        // Updates left in the list mean that one still waits, and its time lies after this
        // stretch's start, so a stretch is never empty. A block of 256 from sample 1000 with a
        // change at 1100 is mixed as 100 and then 156 frames.
        if (!updates.empty())
            stretch.frames =
                std::min<std::uint64_t>(stretch.frames, updates[appliedUpdates].sampleTime - stretch.startSample);

        for (const VoiceId id : activeIds) {
            // The main input lays down the stretch, and addRoutesInto then mixes on top of it.
            copyScaled(inputLeft + offset, mainInputGains[id].left, &recordInputs[id].left[offset], stretch.frames);
            copyScaled(inputRight + offset, mainInputGains[id].right, &recordInputs[id].right[offset], stretch.frames);
            addRoutesInto(id, activeIds, stretch);
        }
        offset += stretch.frames;
    }
    return StatusCode::Ok;
}

void RoutingMatrix::addRoutesInto(VoiceId destination, std::span<const VoiceId> sources, Stretch stretch) {
    double* const left = &recordInputs[destination].left[stretch.offset];
    double* const right = &recordInputs[destination].right[stretch.offset];

    for (const VoiceId source : sources) {
        const StereoGain gain = routeGains[routeIndex(destination, source)];
        // Self-routing is tested here as well, since a gain set earlier may still be stored.
        if (gain == StereoGain{} || !isRouteAllowed(destination, source))
            continue;
        const StereoBlock& history = sourceHistories[source];
        // Near the timeline's start this subtraction wraps, which is harmless because the ring's
        // size divides 2^64. Start 0 with a delay of 192 and a ring of 256 gives ring frame 64.
        forEachRun(history.size(), stretch.startSample - delayFrames, stretch.frames,
                   [&](std::size_t ringOffset, std::size_t blockOffset, std::size_t frames) {
                       addScaled(&history.left[ringOffset], gain.left, left + blockOffset, frames);
                       addScaled(&history.right[ringOffset], gain.right, right + blockOffset, frames);
                   });
    }
}

// Must follow processBlock for the same block, because it can overwrite the very frames that the
// block's routes read. With a ring and a delay of 128, the block at 256 reads and then replaces
// the same 128 slots.
void RoutingMatrix::saveDelayedSource(VoiceId id, std::uint64_t blockStartSample, std::uint32_t frames,
                                      const double* left, const double* right) {
    StereoBlock& history = sourceHistories[id];
    forEachRun(history.size(), blockStartSample, frames,
               [&](std::size_t ringOffset, std::size_t blockOffset, std::size_t runFrames) {
                   std::copy_n(left + blockOffset, runFrames, &history.left[ringOffset]);
                   std::copy_n(right + blockOffset, runFrames, &history.right[ringOffset]);
               });
}

std::size_t RoutingMatrix::routeIndex(VoiceId destination, VoiceId source) const {
    // One row per destination: with 8 voices, destination 2 and source 3 give 19. The cast widens
    // before the multiplication, which could overflow 32 bits.
    return std::size_t{destination} * maxVoices() + source;
}

Status RoutingMatrix::validate(const PendingUpdate& update) const {
    const bool isRoute = update.kind == PendingUpdate::Kind::Route;
    if (!isValidVoice(update.destination) || (isRoute && !isValidVoice(update.source)))
        return StatusCode::InvalidVoiceId;
    // NaN has to be refused here, since clampGainControl would let it through. Infinities pass and
    // are clamped.
    if (!isRouteAllowed(update.destination, update.source) || std::isnan(update.gain.left) ||
        std::isnan(update.gain.right))
        return StatusCode::InvalidArgument;
    return StatusCode::Ok;
}

Status RoutingMatrix::applyUpdate(const PendingUpdate& update) {
    // A scheduled update is validated again when due, so a self-route change is dropped if
    // self-routing was turned off meanwhile.
    if (const Status status = validate(update); !status.ok())
        return status;
    StereoGain& gain = update.kind == PendingUpdate::Kind::Route
                           ? routeGains[routeIndex(update.destination, update.source)]
                           : mainInputGains[update.destination];
    gain = {clampGainControl(update.gain.left), clampGainControl(update.gain.right)};
    return StatusCode::Ok;
}

Status RoutingMatrix::enqueueUpdate(const PendingUpdate& update) {
    if (const Status status = validate(update); !status.ok())
        return status;
    // Applied entries count towards the limit until the list is emptied or a voice is removed.
    if (updates.size() == kUpdateCapacity)
        return StatusCode::CapacityExceeded;

    // At equal times main-input changes precede route changes, and changes of the same kind keep
    // the order of their calls, so the last one scheduled wins.
    const auto order = [](const PendingUpdate& entry) { return std::pair{entry.sampleTime, entry.kind}; };
    // Only the waiting part is searched, or a late update could land before the index and be
    // skipped. With entries at 100 and 200 applied and one at 300 waiting, an update for 150 goes
    // right before 300 and applies next.
    const auto unapplied = updates.begin() + static_cast<std::ptrdiff_t>(appliedUpdates);
    updates.insert(std::ranges::upper_bound(unapplied, updates.end(), order(update), {}, order), update);
    return StatusCode::Ok;
}

void RoutingMatrix::applyUpdatesAtSampleTime(std::uint64_t sampleTime) {
    for (; appliedUpdates < updates.size(); ++appliedUpdates) {
        if (updates[appliedUpdates].sampleTime > sampleTime)
            return;
        applyUpdate(updates[appliedUpdates]);
    }
    // Reached once nothing waits. processBlock relies on this when it takes a list that is not
    // empty to hold an unapplied update.
    clearScheduledUpdates();
}

} // namespace vorn
