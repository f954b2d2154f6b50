#pragma once

namespace vorn {

/// The left gain applies to the left channel, the right to the right.
struct StereoGain {
    double left = 0.0;
    double right = 0.0;

    bool operator==(const StereoGain&) const = default;
};

} // namespace vorn
