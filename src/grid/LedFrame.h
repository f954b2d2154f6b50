#pragma once

#include "grid/GridState.h"
#include "processor/PerformanceView.h"

#include <vector>

namespace vorn::monome {

/// Draws what the grid shows: one brightness from 0 to 1 per key, row by row. It reads nothing but its arguments.
void drawLedFrame(const GridView& grid, const PerformanceView& performance, GridSize size, double nowSeconds,
                  std::vector<float>& out);

} // namespace vorn::monome
