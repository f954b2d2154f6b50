#pragma once

#include "grid/GridLayout.h"
#include "processor/loops/LoopList.h"

namespace vorn::monome {

/// Which loop each tile plays.
struct TileAssignments {
    static constexpr std::uint8_t kUnassigned = 0;

    /// The assigned loop; without one, tile n plays the n-th loop in number order. Null when there is none.
    template <typename Entry>
    const Entry* loopOfTile(const LoopList<Entry>& loops, int tile) const {
        if (const Entry* assigned = loops.findByNumber(loopNumbers[tile]))
            return assigned;
        return static_cast<std::size_t>(tile) < loops.size() ? &loops[tile] : nullptr;
    }

    void assign(int tile, int loopNumber) { loopNumbers[tile] = static_cast<std::uint8_t>(loopNumber); }

    void forgetLoop(int loopNumber) { std::ranges::replace(loopNumbers, loopNumber, kUnassigned); }

    template <typename Entry>
    void pruneToExistingLoops(const LoopList<Entry>& loops) {
        for (int number = 1; number <= kMaxLoops; ++number)
            if (!loops.findByNumber(number))
                forgetLoop(number);
    }

    std::array<std::uint8_t, kMaxTiles> loopNumbers{};
};

} // namespace vorn::monome
