#pragma once

#include "engine/VoiceHandle.h"

#include <cstdint>

namespace vorn {

enum class EventType : std::uint8_t {
    LoopWrapped,
    LoopBoundariesChanged, ///< a queued window change took effect
    RecordStopping,        ///< post-roll and fade-out follow
    RecordFinished,        ///< writing has stopped
    TransportChanged,      ///< the play or record flag changed before this block
    QueueOverflow,         ///< a command was lost
};

/// Something that happened while a block was rendered.
struct EventRecord {
    EventType type = EventType::LoopWrapped;
    VoiceId voiceId = kInvalidVoiceId;
    std::uint32_t frameOffset = 0; ///< within the block
    std::uint64_t sampleTime = 0;  ///< on the engine's timeline

    bool operator==(const EventRecord&) const = default;
};

} // namespace vorn
