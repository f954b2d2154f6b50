#pragma once

#include "grid/KeyQueue.h"

namespace vorn::monome {

/// The keys that are down on the pages that act on release, where two keys of a tile make a gesture.
class HeldKeys {
public:
    struct Release {
        TileKey key;
        /// The last pressed of the tile's keys that are still down.
        std::optional<TileKey> partner;
        /// Another key of the tile was down at some time while this one was.
        bool heldWithOthers = false;
    };

    HeldKeys() { held.reserve(kCapacity); }

    void press(const MonomeQueuedEvent& event);
    /// Empty for a key that is not down.
    std::optional<Release> release(const MonomeQueuedEvent& event);

    void forgetTile(int tile);
    void forgetAll() { held.clear(); }

private:
    static constexpr std::size_t kCapacity = 256;

    struct Held {
        GridKey key;
        int tile;
        bool heldWithOthers;
    };

    /// In the order in which they were pressed.
    std::vector<Held> held;
};

} // namespace vorn::monome
