/*
 * Tracks the live slots through a flag and a generation per slot, plus a sorted list of the live
 * ids. Creating a voice hands out the slot's current generation and destroying it advances that
 * number, so a handle kept from before no longer matches. The position calls check the handle
 * first and then go to the slot's own snapshot.
 */
#include "engine/VoiceRegistry.h"

#include <algorithm>
#include <cmath>

namespace vorn {

VoiceRegistry::VoiceRegistry(std::uint32_t slotCount) : slots(slotCount) {
    // At most slotCount ids are listed at once, so later inserts never reallocate.
    activeIds.reserve(slotCount);
}

Result<VoiceHandle> VoiceRegistry::createVoice() {
    const auto slot = std::ranges::find(slots, false, &Slot::active);
    if (slot == slots.end())
        return {StatusCode::CapacityExceeded};

    const auto id = static_cast<VoiceId>(slot - slots.begin());
    slot->active = true;
    // Inserting at the lower bound keeps the list ascending: 2 goes between 1 and 4.
    activeIds.insert(std::ranges::lower_bound(activeIds, id), id);
    return {StatusCode::Ok, {id, slot->generation}};
}

Status VoiceRegistry::destroyVoice(VoiceHandle handle) {
    if (!isHandleActive(handle))
        return StatusCode::InvalidVoiceId;

    Slot& slot = slots[handle.voiceId];
    slot.active = false;
    // A handle {3, 1} goes stale here as slot 3 moves to generation 2; 0xFFFFFFFF + 1 wraps to 0
    // and becomes 1.
    slot.generation = std::max(slot.generation + 1, 1u); // 0 marks the invalid handle
    slot.position.reset();
    std::erase(activeIds, handle.voiceId);
    return StatusCode::Ok;
}

Result<VoiceHandle> VoiceRegistry::getHandleForVoiceId(VoiceId id) const {
    if (!isVoiceIdInRange(id) || !slots[id].active)
        return {StatusCode::InvalidVoiceId};
    return {StatusCode::Ok, {id, slots[id].generation}};
}

Status VoiceRegistry::validateHandle(VoiceHandle handle) const {
    const auto current = getHandleForVoiceId(handle.voiceId);
    return current.ok() && current.value == handle ? StatusCode::Ok : StatusCode::InvalidVoiceId;
}

Status VoiceRegistry::setSavedPosition(VoiceHandle handle, double positionSeconds, std::uint64_t timelineSample) {
    if (!isHandleActive(handle))
        return StatusCode::InvalidVoiceId;
    if (!std::isfinite(positionSeconds))
        return StatusCode::InvalidArgument;
    slots[handle.voiceId].position.store(positionSeconds, timelineSample);
    return StatusCode::Ok;
}

Result<SavedPosition> VoiceRegistry::getSavedPosition(VoiceHandle handle) const {
    if (!isHandleActive(handle))
        return {StatusCode::InvalidVoiceId};
    return {StatusCode::Ok, slots[handle.voiceId].position.load()};
}

} // namespace vorn
