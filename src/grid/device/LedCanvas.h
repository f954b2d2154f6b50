#pragma once

#include "grid/device/GridDeviceInfo.h"
#include "grid/device/GridTransport.h"

#include <optional>
#include <span>
#include <vector>

namespace vorn::monome {

/// The LEDs of a connected grid: lays the ripples of key presses over each frame, and sends the quads that changed.
class LedCanvas {
public:
    explicit LedCanvas(GridSize gridSize);

    void addRipple(int x, int y);

    /// Takes one brightness from 0 to 1 per key, row by row. A frame of any other length counts as dark.
    void render(std::span<const float> brightness, float elapsedSeconds);

    /// A quad that cannot be sent is tried again the next time.
    void sendChanges(GridTransport& transport);

private:
    struct Ripple {
        float x;
        float y;
        float ageSeconds;
    };

    void advanceRipples(float elapsedSeconds);
    void drawRipple(const Ripple& ripple);
    QuadLevels quadAt(int xOffset, int yOffset) const;

    GridSize size;
    std::vector<Ripple> ripples;
    std::vector<float> rippleField;
    std::vector<std::uint8_t> targetLevels;
    /// One per quad, row by row; empty until that quad has been sent.
    std::vector<std::optional<QuadLevels>> sentLevels;
};

} // namespace vorn::monome
