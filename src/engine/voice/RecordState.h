#pragma once

#include <cstdint>

namespace vorn {

enum class RecordState : std::uint8_t { Idle, Active, Stopping };

/// `FixedSpan` ends a pass by itself after a set number of frames.
enum class RecordMode : std::uint8_t { FixedSpan, Continuous };

} // namespace vorn
