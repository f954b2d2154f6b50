#pragma once

#include "processor/control/ParameterId.h"

#include <array>

namespace vorn {

/// A shorter period plays as this one.
inline constexpr double kShortestLfoPeriodSeconds = 0.001;

/// One sine LFO on one parameter, in that parameter's own unit. It runs on the wall clock, so the audio thread and a
/// display get the same value from the same settings.
struct RuntimeLfoSlot {
    bool enabled = false;
    bool initialized = false; ///< The range, period and phase have been set.
    double min = 0.0;
    double max = 1.0;
    double period = 2.0; ///< seconds
    double phase = 0.0;  ///< radians

    /// 0 while the slot is not initialised.
    double valueAt(double nowSeconds) const;
    double angleAt(double nowSeconds) const;

    void setAngleAt(double nowSeconds, double angle);

    /// Shifts the phase so that the LFO passes through `value` now, on the rising or falling side, whichever is nearer
    /// to where it was. An LFO without a swing keeps its phase.
    void alignPhaseToValue(double nowSeconds, double value);

    bool operator==(const RuntimeLfoSlot&) const = default;
};

/// The LFOs of the first `kCount` parameters.
template <std::size_t kCount>
struct LfoSlots : std::array<RuntimeLfoSlot, kCount> {
    using std::array<RuntimeLfoSlot, kCount>::operator[];
    RuntimeLfoSlot& operator[](control::ParameterId id) { return (*this)[control::indexOf(id)]; }
    const RuntimeLfoSlot& operator[](control::ParameterId id) const { return (*this)[control::indexOf(id)]; }
};

} // namespace vorn
