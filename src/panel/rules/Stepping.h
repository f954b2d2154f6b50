#pragma once

#include "panel/rules/Ranges.h"

namespace vorn::panel {

/// The value after Up (`delta` 1) or Down (-1). A repeating key gives a larger `delta`, of which the parameters that
/// move by whole steps take the whole part. The result may still lie outside `range`.
double steppedValue(ParameterId id, double value, double delta, ParameterRange range,
                    const RuntimeGlobalUiState& global);

} // namespace vorn::panel
