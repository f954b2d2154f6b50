#pragma once

#include <compare>
#include <cstdint>

namespace vorn {

/// A loop's slot in the engine, 0 to maxVoices - 1. Slots are reused; a VoiceHandle is not.
using VoiceId = std::uint32_t;

inline constexpr VoiceId kInvalidVoiceId = 0xFFFFFFFF;

/// Names one loop for its whole life, and no loop after that. The default handle is the invalid one.
struct VoiceHandle {
    VoiceId voiceId = kInvalidVoiceId;
    std::uint32_t generation = 0;

    /// Whether the handle could name a loop; only the engine knows whether it still does.
    constexpr bool isValid() const { return voiceId != kInvalidVoiceId && generation != 0; }

    /// The voice id in the low 32 bits, the generation in the high.
    constexpr std::uint64_t value() const { return std::uint64_t{generation} << 32 | voiceId; }

    constexpr auto operator<=>(const VoiceHandle&) const = default;
};

inline constexpr VoiceHandle kInvalidVoiceHandle{};

} // namespace vorn
