#pragma once

namespace vorn {

/// How often, and by how little, an LFO may move a loop's window: each move can cost a crossfade.
struct ControlProfile {
    double minWindowIntervalSeconds = 0.125;
    int minWindowMovementFrames = 2048;

    /// The profile that "VORN_CONTROL_PROFILE" names.
    static ControlProfile fromEnvironment();
};

} // namespace vorn
