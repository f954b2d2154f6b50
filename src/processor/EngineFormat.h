#pragma once

namespace vorn {

/// The engine runs at this rate whatever the host's, so loops, stored state and archives mean the same everywhere.
inline constexpr double kEngineSampleRate = 48000.0;

/// A longer block from the host is rendered in slices.
inline constexpr int kMaxEngineBlockFrames = 1024;

} // namespace vorn
