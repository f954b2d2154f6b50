#pragma once

#include "engine/AtomicPositionSnapshot.h"
#include "engine/Status.h"
#include "engine/VoiceHandle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

/// Hands out the voice slots, tells live handles from dead ones, and keeps each loop's published position.
/// Allocates only when constructed.
class VoiceRegistry {
public:
    explicit VoiceRegistry(std::uint32_t slotCount);

    std::uint32_t maxVoices() const { return static_cast<std::uint32_t>(slots.size()); }
    std::uint32_t activeVoiceCount() const { return static_cast<std::uint32_t>(activeIds.size()); }
    /// In ascending order.
    std::span<const VoiceId> activeVoiceIds() const { return activeIds; }
    bool isVoiceIdInRange(VoiceId id) const { return id < slots.size(); }

    /// Takes the lowest free slot.
    Result<VoiceHandle> createVoice();
    Status destroyVoice(VoiceHandle handle);

    Result<VoiceHandle> getHandleForVoiceId(VoiceId id) const;
    Status validateHandle(VoiceHandle handle) const;
    bool isHandleActive(VoiceHandle handle) const { return validateHandle(handle).ok(); }

    Status setSavedPosition(VoiceHandle handle, double positionSeconds, std::uint64_t timelineSample);
    /// May overlap `setSavedPosition`, on any thread.
    Result<SavedPosition> getSavedPosition(VoiceHandle handle) const;

private:
    struct Slot {
        bool active = false;
        std::uint32_t generation = 1;
        AtomicPositionSnapshot position;
    };

    std::vector<Slot> slots;
    std::vector<VoiceId> activeIds;
};

} // namespace vorn
