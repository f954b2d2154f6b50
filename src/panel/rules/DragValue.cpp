/*
 * Turns the height of the pointer into a parameter value. Volume has a curve of its own and a free
 * loop length has two straight pieces. The rest rise evenly from the bottom of the range to the
 * top, and the rate is then pulled towards its detents.
 */
#include "panel/rules/DragValue.h"

namespace vorn::panel {
namespace {

constexpr double kRateDetents[] = {1.0, 0.5, 0.25, -0.25, -0.5, -1.0};
constexpr double kDetentHoldDistance = 0.025;
constexpr double kDetentPullDistance = 0.18;
constexpr double kSlopeAtDetent = 0.28;

/// The lowest part of the height belongs to the short loops.
constexpr double kShortLoopShare = 0.3;

double drawnToDetent(double rate) {
    const double detent = std::ranges::min(kRateDetents, {}, [rate](double other) { return std::abs(rate - other); });
    const double distance = std::abs(rate - detent);
    if (distance <= kDetentHoldDistance)
        return detent;
    // Outside the hold the pull fades smoothly: 0.59 is 0.09 from 0.5, so x is 0.5, the offset is
    // scaled by 0.64 and the result is about 0.558.
    const double x = std::min(distance / kDetentPullDistance, 1.0);
    return detent + (rate - detent) * std::lerp(kSlopeAtDetent, 1.0, x * x * (3.0 - 2.0 * x));
}

double freeLengthAt(double rise, ParameterRange range) {
    const double knee = clampToRange(kShortLoopSeconds, range);
    // A range that ends at or below the knee takes the whole height. In one that ends at 10 s, a
    // rise of 0.65 gives 6 s.
    const double shortShare = knee < range.max ? kShortLoopShare : 1.0;
    return roundShortLoopLength(rise <= shortShare
                                    ? std::lerp(range.min, knee, rise / shortShare)
                                    : std::lerp(knee, range.max, (rise - shortShare) / (1.0 - shortShare)),
                                range);
}

} // namespace

double draggedValue(ParameterId id, double heightFraction, ParameterRange range, const BeatGrid& grid) {
    const double rise = 1.0 - heightFraction;
    if (id == ParameterId::Volume)
        return volumeDbAtHeight(heightFraction);
    if (id == ParameterId::LoopLength && !grid.isOn())
        return freeLengthAt(rise, range);
    const double value = std::lerp(range.min, range.max, rise);
    return id == ParameterId::Rate ? drawnToDetent(value) : value;
}

double volumeDbAtHeight(double heightFraction) {
    const double gain = 2.0 * (1.0 - std::max(heightFraction, 0.0));
    if (gain >= 1.0)
        return kMaxLoopVolumeDb * (gain - 1.0);
    // Three quarters of the way down the gain is 0.5, about -6 dB; zero and below never reach the
    // logarithm.
    return gain > 0.0 ? std::max(20.0 * std::log10(gain), kSilenceDb) : kSilenceDb;
}

} // namespace vorn::panel
