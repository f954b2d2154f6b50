/*
 * Keeps one newest record of the control state behind a mutex and publishes a copy after each
 * change. Edits also leave marks, by voice id for loops and as one flag for all, from which the
 * control stage learns what to apply.
 */
#include "processor/control/ControlMailbox.h"

#include "processor/control/ParameterTable.h"

#include <algorithm>

namespace vorn {
namespace {

void limitSlew(double& seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = kDefaultSlewSeconds;
}

} // namespace

// The flag and the set are cleared under the lock that writers need, so an edit lands either in
// this batch or in the next.
std::bitset<kMaxLoops> ControlMailbox::Access::takeEditedLoops() {
    owner.hasEdits = false;
    return std::exchange(owner.editedLoops, {});
}

std::optional<RuntimeLoopControlState> ControlMailbox::getRuntimeLoopControlState(VoiceHandle loop) const {
    const auto snapshot = published();
    const LoopControlEntry* entry = snapshot->loops.find(loop);
    return entry ? std::optional(entry->state) : std::nullopt;
}

bool ControlMailbox::enqueueSetRuntimeLoopControlState(VoiceHandle loop, const RuntimeLoopControlState& state) {
    // Goes through the ordinary edit path, so a loaded record is limited and marked like any
    // other.
    return editLoopControlState(loop, [&](RuntimeLoopControlState& record) { record = state; });
}

void ControlMailbox::setActiveLoop(std::optional<VoiceHandle> loop) {
    const juce::ScopedLock lock(mutex);
    newest.activeLoop = loop && newest.loops.find(*loop) ? loop : std::nullopt;
    publishLocked();
}

void ControlMailbox::initializeRuntimeLoopControlState(VoiceHandle loop, int loopNumber,
                                                       const ImportLoopParams& params) {
    // Marks no edit, so adding a loop does not by itself make the control stage apply it.
    const juce::ScopedLock lock(mutex);
    newest.loops.insert({loop, loopNumber, runtimeControlStateFromParams(params)});
    loopsWithLfos.reset(loop.voiceId);
    publishLocked();
}

void ControlMailbox::clearRuntimeLoopControlState(VoiceHandle loop) {
    const juce::ScopedLock lock(mutex);
    newest.loops.erase(loop);
    loopsWithLfos.reset(loop.voiceId);
    // Keeps the published state from naming an active loop that is no longer in the list.
    if (newest.activeLoop == loop)
        newest.activeLoop.reset();
    publishLocked();
}

// The caller holds the mutex. Values are limited before they are published, so readers do not see
// the raw ones.
void ControlMailbox::commitLoopLocked(LoopControlEntry& entry, const ImportLoopParams& before) {
    control::limitLoopParams(entry.state.params, before);
    limitSlew(entry.state.panSlewSeconds);
    limitSlew(entry.state.volumeSlewSeconds);
    editedLoops.set(entry.handle.voiceId);
    loopsWithLfos.set(entry.handle.voiceId, std::ranges::any_of(entry.state.lfos, &RuntimeLfoSlot::enabled));
    hasEdits = true;
    publishLocked();
}

void ControlMailbox::commitGlobalLocked(const RuntimeGlobalUiState& before) {
    control::limitGlobalValues(newest.global.values, before);
    hasEdits = true;
    publishLocked();
}

bool ControlMailbox::publishLocked() {
    return snapshots.publish([this](PublishedControlState& snapshot) { snapshot = newest; });
}

} // namespace vorn
