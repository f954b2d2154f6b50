#pragma once

#include "grid/device/LedCanvas.h"

#include <set>
#include <stop_token>
#include <utility>

namespace vorn::monome {

/// Fills `values` with one brightness from 0 to 1 per key, row by row.
using FrameCallback = std::function<void(int cols, int rows, std::vector<float>& values)>;

/// One connection to a grid, from its first frame to its last: keys come in and LED frames go out. Grid worker only.
class GridSession {
public:
    /// Either callback may be empty.
    GridSession(GridTransport& connected, GridSize gridSize, KeyHandler onKey, FrameCallback onFrame);

    /// Releases the keys that are still down, darkens the grid and disconnects it.
    ~GridSession();

    GridSession(const GridSession&) = delete;
    GridSession& operator=(const GridSession&) = delete;

    /// Returns when asked to stop, or when the grid has gone.
    void run(const std::stop_token& stop);

private:
    void handleKey(unsigned x, unsigned y, bool pressed);
    void showFrame(float elapsedSeconds);

    GridTransport& transport;
    GridSize size;
    KeyHandler keyCallback;
    FrameCallback frameCallback;
    LedCanvas canvas;
    std::vector<float> envelopeValues;
    std::set<std::pair<unsigned, unsigned>> heldKeys;
};

} // namespace vorn::monome
