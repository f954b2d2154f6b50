#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace vorn {

/// Hands snapshots from one writer at a time to readers on any thread. Nobody waits and nothing is allocated: the
/// writer fills a cell of the pool that no reader holds, then makes it the current one.
template <typename Value, std::size_t kCells = 8>
class Published {
    struct Cell {
        Value value{};
        mutable std::atomic<int> readers{0};
    };

public:
    /// Keeps one snapshot unchanged while it lives. Hold it for a call or a frame, not for longer.
    class Reference {
    public:
        explicit Reference(const Published& source) : cell(source.pinCurrent()) {}
        ~Reference() { --cell.readers; }
        Reference(const Reference&) = delete;
        Reference& operator=(const Reference&) = delete;

        const Value& operator*() const { return cell.value; }
        const Value* operator->() const { return &cell.value; }

    private:
        const Cell& cell;
    };

    Reference read() const { return Reference(*this); }

    /// Calls `fill` on an outdated value, which it must overwrite. False when readers hold every cell.
    template <typename Fill>
    bool publish(Fill&& fill) {
        for (Cell& cell : cells) {
            if (&cell == current.load() || cell.readers.load() != 0)
                continue;
            fill(cell.value);
            current.store(&cell);
            return true;
        }
        return false;
    }

private:
    const Cell& pinCurrent() const {
        for (;;) {
            const Cell* cell = current.load();
            ++cell->readers;
            // Still current after the count went up, so the writer has not chosen it and now cannot.
            if (cell == current.load())
                return *cell;
            --cell->readers;
        }
    }

    std::array<Cell, kCells> cells;
    std::atomic<const Cell*> current{cells.data()};
};

} // namespace vorn
