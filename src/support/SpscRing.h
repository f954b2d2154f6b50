#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorn {

/// A bounded queue between one producer and one consumer. Neither side locks or allocates.
template <typename Item, std::size_t capacity>
class SpscRing {
public:
    /// Producer. False when the ring is full.
    bool push(const Item& item) {
        const auto position = written.load(std::memory_order_relaxed);
        if (position - read.load(std::memory_order_acquire) >= capacity)
            return false;
        slots[position % capacity] = item;
        written.store(position + 1, std::memory_order_release);
        return true;
    }

    /// Consumer.
    std::optional<Item> pop() {
        const auto position = read.load(std::memory_order_relaxed);
        if (position == written.load(std::memory_order_acquire))
            return std::nullopt;
        const Item item = slots[position % capacity];
        read.store(position + 1, std::memory_order_release);
        return item;
    }

private:
    static constexpr std::size_t kCacheLineBytes = 64;

    alignas(kCacheLineBytes) std::atomic<std::uint64_t> read{0};
    alignas(kCacheLineBytes) std::atomic<std::uint64_t> written{0};
    alignas(kCacheLineBytes) std::array<Item, capacity> slots{};
};

} // namespace vorn
