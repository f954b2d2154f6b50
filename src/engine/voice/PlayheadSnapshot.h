#pragma once

#include "engine/voice/HeadState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

/// One head of a loop, as a display shows it.
struct PlayheadSnapshot {
    enum class Kind : std::uint8_t { ActiveHead, InactiveHead, NoteHead };

    Kind kind = Kind::ActiveHead;
    HeadState state = HeadState::Stopped;
    double positionSeconds = 0.0;
    double normalizedPosition = 0.0; ///< Within the loop window, 0 <= x < 1.
    double playbackRate = 0.0;
    double gain = 0.0; ///< A note's envelope level; for a transport head 1, or 0 when it is stopped.
    std::uint8_t note = 0;
    bool releasing = false;
};

/// Where a loop's head next wraps, or jumps as a periodic reset makes it: in which of the next frames, and when, in
/// frames from the start of the next, with their fraction.
struct WrapAhead {
    std::uint32_t frames = 0;
    double moment = 0.0;
};

/// The active and the inactive transport head, then every sounding note.
class PlayheadList {
public:
    static constexpr std::size_t kCapacity = 2 + 128;

    void clear() { count = 0; }
    void add(const PlayheadSnapshot& head) { heads[count++] = head; }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const PlayheadSnapshot& operator[](std::size_t index) const { return heads[index]; }
    const PlayheadSnapshot* begin() const { return heads.data(); }
    const PlayheadSnapshot* end() const { return heads.data() + count; }

private:
    std::size_t count = 0;
    std::array<PlayheadSnapshot, kCapacity> heads;
};

} // namespace vorn
