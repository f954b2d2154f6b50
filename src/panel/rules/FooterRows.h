#pragma once

#include "processor/control/ParameterId.h"

#include <span>

/// The footer has a row for each loop parameter and one for each global parameter. Session archives store the selected
/// rows by number; the performer meets them in another order.
namespace vorn::panel {

inline constexpr int kLoopRowCount = control::kLoopParameterCount;
inline constexpr int kGlobalRowCount = control::kParameterCount - control::kLoopParameterCount;

/// A row beyond the last is the last.
control::ParameterId loopFooterParameterToParameterId(int row);
control::ParameterId globalFooterParameterToParameterId(int row);

/// Among the loop rows or the global rows, whichever kind `id` is.
int footerRowOf(control::ParameterId id);

/// The order of the Left and Right keys and of the Ctrl overlay's cells. The input routes come last.
std::span<const control::ParameterId> loopFooterNavigationOrder();
std::span<const control::ParameterId> globalFooterNavigationOrder();

} // namespace vorn::panel
