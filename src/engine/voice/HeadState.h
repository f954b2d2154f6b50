/*
 * Lists a head's four play states and turns each into text through a table kept in the
 * enumerators' order.
 */
#pragma once

#include <cstdint>

namespace vorn {

enum class HeadState : std::uint8_t { Stopped, FadeIn, Playing, FadeOut };

constexpr const char* headStateName(HeadState state) {
    constexpr const char* kNames[] = {"Stopped", "FadeIn", "Playing", "FadeOut"};
    return state <= HeadState::FadeOut ? kNames[static_cast<int>(state)] : "Unknown";
}

} // namespace vorn
