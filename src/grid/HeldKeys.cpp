/*
 * Keeps the keys that are down in the order of their presses, so that a release can tell which
 * other key of the tile is still held.
 */
#include "grid/HeldKeys.h"

#include <algorithm>

namespace vorn::monome {

void HeldKeys::press(const MonomeQueuedEvent& event) {
    // A repeated press replaces the old entry, so a key is listed once, at the end.
    release(event);
    // A full list ignores the key, whose release then returns nothing.
    if (held.size() == kCapacity)
        return;

    bool withOthers = false;
    for (auto& other : held)
        if (other.tile == event.tile)
            withOthers = other.heldWithOthers = true;
    held.push_back({event.key, event.tile, withOthers});
}

std::optional<HeldKeys::Release> HeldKeys::release(const MonomeQueuedEvent& event) {
    const auto own = std::ranges::find(held, event.key, &Held::key);
    if (own == held.end())
        return std::nullopt;

    Release released{event.key.inTile(), std::nullopt, own->heldWithOthers};
    held.erase(own);
    // The released key is already erased, so it cannot become its own partner.
    if (const auto partner = std::ranges::find(held.rbegin(), held.rend(), event.tile, &Held::tile);
        partner != held.rend())
        released.partner = partner->key.inTile();
    return released;
}

void HeldKeys::forgetTile(int tile) {
    std::erase_if(held, [tile](const Held& each) { return each.tile == tile; });
}

} // namespace vorn::monome
