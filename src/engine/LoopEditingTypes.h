#pragma once

#include "engine/Status.h"
#include "engine/VoiceHandle.h"

#include <cstdint>
#include <vector>

namespace vorn {

/// What extending a loop does when it runs past the recorded material.
enum class InsufficientSourcePolicy : std::uint8_t { Refuse, ZeroFill };

enum class EditingJobKind : std::uint8_t { Extend, Copy };

struct EditingJobReport {
    EditingJobKind kind = EditingJobKind::Extend;
    VoiceId voice = kInvalidVoiceId;
    VoiceId secondVoice = kInvalidVoiceId; ///< A copy's destination.
    Status status{};
};

/// A copy of a loop's whole buffer, with its bounds.
struct ExportSnapshot {
    std::vector<double> left{};
    std::vector<double> right{};
    std::uint32_t frames = 0;
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrame = 0;
    std::uint32_t recordedStartFrame = 0;
    std::uint32_t recordedEndFrame = 0;
};

} // namespace vorn
