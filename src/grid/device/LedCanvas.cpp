/*
 * Turns key brightness and expanding ripple rings into LED levels, and sends the grid only the 8 x
 * 8 quads that changed. `render` ages the ripples, sums their rings in a field and keeps the
 * higher of ring and brightness for each key; `sendChanges` then compares each quad with the one
 * last sent. Call them in that order for each frame.
 */
#include "grid/device/LedCanvas.h"

#include <algorithm>
#include <cmath>

namespace vorn::monome {
namespace {

constexpr float kRippleLifeSeconds = 1.6f;
constexpr float kRippleKeysPerSecond = 5.0f;
constexpr float kRippleWidthKeys = 0.65f;
constexpr float kRipplePeakLevel = 5.0f;
constexpr float kMaxRippleLevel = 6.0f;

// Further than this many widths from its crest, a ring adds less than a millionth of a level.
constexpr float kRippleReachWidths = 4.0f;

// More than two hands can start; it keeps a flood of key messages from stalling the worker.
constexpr std::size_t kMaxRipples = 256;

// Rounds up, so a partly filled quad counts: 12 keys give 19 / 8 = 2.
int quadsAcross(int keys) {
    return (keys + kQuadSide - 1) / kQuadSide;
}

// Full brightness is 15, and 0.5 gives 7.5, which rounds to 8. Zero, negative and NaN values give
// 0.
long levelOf(float brightness) {
    return brightness > 0.0f ? std::lround(std::min(brightness, 1.0f) * kMaxLedLevel) : 0;
}

} // namespace

LedCanvas::LedCanvas(GridSize gridSize)
    : size(gridSize), rippleField(size.keyCount()), targetLevels(size.keyCount()),
      sentLevels(quadsAcross(size.cols) * quadsAcross(size.rows)) {
    ripples.reserve(kMaxRipples);
}

void LedCanvas::addRipple(int x, int y) {
    // Ripples age alike and are added at the back, so the first is the oldest.
    if (ripples.size() == kMaxRipples)
        ripples.erase(ripples.begin());
    ripples.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
}

void LedCanvas::render(std::span<const float> brightness, float elapsedSeconds) {
    advanceRipples(elapsedSeconds);
    std::ranges::fill(rippleField, 0.0f);
    for (const auto& ripple : ripples)
        drawRipple(ripple);

    // When the sizes differ, only the ripples are shown.
    const bool fits = brightness.size() == targetLevels.size();
    for (std::size_t key = 0; key < targetLevels.size(); ++key) {
        // Two crests of 5 that meet would add up to 10 but are held to 6, so they never hide a key
        // of full brightness.
        const long rippleLevel = std::lround(std::min(rippleField[key], kMaxRippleLevel));
        targetLevels[key] = static_cast<std::uint8_t>(std::max(rippleLevel, fits ? levelOf(brightness[key]) : 0));
    }
}

void LedCanvas::sendChanges(GridTransport& transport) {
    auto sent = sentLevels.begin();
    for (int yOffset = 0; yOffset < size.rows; yOffset += kQuadSide) {
        for (int xOffset = 0; xOffset < size.cols; xOffset += kQuadSide, ++sent) {
            const auto quad = quadAt(xOffset, yOffset);
            // A quad that failed to go out is not recorded, so the next call tries it again.
            if (*sent != quad && transport.sendLevelMap8x8(xOffset, yOffset, quad))
                *sent = quad;
        }
    }
}

void LedCanvas::advanceRipples(float elapsedSeconds) {
    for (auto& ripple : ripples)
        ripple.ageSeconds += elapsedSeconds;
    std::erase_if(ripples, [](const Ripple& ripple) { return ripple.ageSeconds > kRippleLifeSeconds; });
}

void LedCanvas::drawRipple(const Ripple& ripple) {
    // At 0.8 s, half its life, a ring has a radius of 4 keys and a fade of 0.5, so its crest adds
    // 5 x 0.25 = 1.25.
    const float radius = kRippleKeysPerSecond * ripple.ageSeconds;
    const float fade = 1.0f - ripple.ageSeconds / kRippleLifeSeconds;
    for (int y = 0; y < size.rows; ++y) {
        for (int x = 0; x < size.cols; ++x) {
            const float dx = static_cast<float>(x) - ripple.x;
            const float dy = static_cast<float>(y) - ripple.y;
            const float widths = (std::sqrt(dx * dx + dy * dy) - radius) / kRippleWidthKeys;
            if (std::abs(widths) < kRippleReachWidths)
                rippleField[y * size.cols + x] += std::exp(-widths * widths) * kRipplePeakLevel * fade * fade;
        }
    }
}

QuadLevels LedCanvas::quadAt(int xOffset, int yOffset) const {
    QuadLevels quad{};
    // On a grid 12 keys wide the second quad has 4 columns; the rest stay 0.
    const int width = std::min(kQuadSide, size.cols - xOffset);
    const int height = std::min(kQuadSide, size.rows - yOffset);
    for (int row = 0; row < height; ++row)
        std::copy_n(&targetLevels[(yOffset + row) * size.cols + xOffset], width, &quad[row * kQuadSide]);
    return quad;
}

} // namespace vorn::monome
