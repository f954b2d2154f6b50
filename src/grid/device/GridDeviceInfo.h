#pragma once

#include <string>

namespace vorn::monome {

/// The longest side of a usable grid, in keys.
inline constexpr int kMaxGridSide = 256;

struct GridSize {
    int cols = 0;
    int rows = 0;

    bool isUsable() const { return cols > 0 && rows > 0 && cols <= kMaxGridSide && rows <= kMaxGridSide; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < cols && y < rows; }
    int keyCount() const { return cols * rows; }
    bool operator==(const GridSize&) const = default;
};

/// A connected grid, as its transport describes it.
struct GridDeviceInfo {
    std::string devicePath;
    std::string serial;
    std::string friendlyName;
    std::string protocol;
    int rows = 0;
    int cols = 0;

    GridSize size() const { return {cols, rows}; }
    bool operator==(const GridDeviceInfo&) const = default;
};

} // namespace vorn::monome
