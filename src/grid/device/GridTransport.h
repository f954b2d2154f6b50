#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace vorn::monome {

inline constexpr int kQuadSide = 8;
inline constexpr int kMaxLedLevel = 15;

/// The levels of 8 x 8 LEDs, row by row.
using QuadLevels = std::array<std::uint8_t, kQuadSide * kQuadSide>;

using KeyHandler = std::function<void(unsigned x, unsigned y, bool pressed)>;

/// A way of talking to a connected grid. One thread at a time may use it.
class GridTransport {
public:
    virtual ~GridTransport() = default;

    virtual void setKeyHandler(KeyHandler handler) = 0;

    /// Waits for keys, for ever if the timeout is negative, and hands them to the key handler on the calling thread.
    /// False when the grid no longer answers.
    virtual bool poll(int timeoutMs) = 0;

    virtual bool sendLevelMap8x8(unsigned xOffset, unsigned yOffset, const QuadLevels& levels) = 0;

    /// Turns every LED off.
    virtual bool clear() = 0;

    virtual void disconnect() = 0;
};

} // namespace vorn::monome
