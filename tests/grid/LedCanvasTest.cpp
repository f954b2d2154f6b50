/*
 * Renders frames of brightness values through the canvas into a fake transport and checks which
 * 8x8 quads are sent and with which levels. Each call of show renders, sends and hands over the
 * quads of that frame alone, while the canvas remembers what the grid already shows. The ripple
 * tests pass an empty frame, so the light they see comes from the presses.
 */
#include "grid/device/LedCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vorn::monome {
namespace {

/// Keeps the quads of one frame, by their x offset.
struct Screen final : GridTransport {
    std::map<unsigned, QuadLevels> show(LedCanvas& canvas, const std::vector<float>& frame, float seconds = 0.016f) {
        canvas.render(frame, seconds);
        canvas.sendChanges(*this);
        return std::exchange(quads, {});
    }

    // A refused quad is not kept and returns false, which must make the canvas send it again next
    // time.
    bool sendLevelMap8x8(unsigned xOffset, unsigned, const QuadLevels& levels) override {
        if (xOffset != failingOffset)
            quads[xOffset] = levels;
        return xOffset != failingOffset;
    }

    void setKeyHandler(KeyHandler) override {}
    bool poll(int) override { return true; }
    bool clear() override { return true; }
    void disconnect() override {}

    std::optional<unsigned> failingOffset;
    std::map<unsigned, QuadLevels> quads;
};

TEST(LedCanvas, SendsOnlyQuadsThatChangedOrFailed) {
    Screen screen;
    LedCanvas canvas({10, 8});
    std::vector<float> frame(80);
    EXPECT_EQ(screen.show(canvas, frame).size(), 2u);
    EXPECT_TRUE(screen.show(canvas, frame).empty());

    // Half brightness is 7.5 and rounds up to 8; values outside 0 to 1 are clamped, and NAN counts
    // as dark.
    std::ranges::copy(std::array{0.5f, 1.2f, -0.1f, NAN, 1.0f}, frame.begin());
    // With ten columns, value 19 is key (9, 1), which is column 1 of row 1 in the quad at offset
    // 8, so level 9.
    frame[19] = 1.0f;
    screen.failingOffset = 0;
    QuadLevels right{};
    right[9] = 15;
    EXPECT_EQ(screen.show(canvas, frame), (std::map{std::pair{8u, right}}));

    screen.failingOffset.reset();
    EXPECT_EQ(screen.show(canvas, frame), (std::map{std::pair{0u, QuadLevels{8, 15, 0, 0, 15}}}));

    // A frame of 79 values does not fit 80 keys and is shown as dark.
    frame.pop_back();
    EXPECT_EQ(screen.show(canvas, frame).at(0), QuadLevels{});
}

TEST(LedCanvas, SendsADimRingOutFromAPress) {
    Screen screen;
    LedCanvas canvas({8, 8});
    constexpr int kPressed = 2 * 8 + 3;
    canvas.addRipple(3, 2);
    EXPECT_EQ(screen.show(canvas, {}).at(0)[kPressed], 5);

    const auto ring = screen.show(canvas, {}, 0.384f).at(0);
    EXPECT_EQ(ring[kPressed], 0);
    EXPECT_EQ(ring[kPressed + 2], 3);
    EXPECT_EQ(screen.show(canvas, {}, 1.3f).at(0), QuadLevels{});

    // A thousand ripples on one key must not add up to full brightness.
    for (int press = 0; press < 1000; ++press)
        canvas.addRipple(3, 2);
    EXPECT_EQ(screen.show(canvas, {}).at(0)[kPressed], 6);
}

} // namespace
} // namespace vorn::monome
