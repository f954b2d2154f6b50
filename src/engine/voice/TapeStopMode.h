#pragma once

#include <cstdint>

namespace vorn {

/// Whether a loop winds up when it starts and winds down when it stops.
enum class TapeStopMode : std::uint8_t { Off, Start, Stop, StartAndStop };

} // namespace vorn
