#pragma once

#include <array>
#include <span>
#include <vector>

namespace vorn::flute {

using StereoFrame = std::array<double, 2>;

/// A mono sound as it is heard in the middle of a small, warm hall.
std::vector<StereoFrame> placeInRoom(std::span<const double> sound);

} // namespace vorn::flute
