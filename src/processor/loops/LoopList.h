#pragma once

#include "engine/VoiceHandle.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>

namespace vorn {

inline constexpr int kMaxLoops = 16;

/// How many other loops a loop can record from.
inline constexpr int kInputSlots = kMaxLoops - 1;

constexpr bool isLoopNumber(int number) {
    return number >= 1 && number <= kMaxLoops;
}

/// How a loop is named in JSON: its handle with the halves swapped. No loop has the key 0.
constexpr std::uint64_t loopKey(VoiceHandle loop) {
    return std::uint64_t{loop.voiceId} << 32 | loop.generation;
}

/// One entry for each loop, in ascending loop number and in fixed storage. An `Entry` has a `handle` and a
/// `loopNumber`.
template <typename Entry>
class LoopList {
public:
    Entry* begin() { return entries.data(); }
    Entry* end() { return entries.data() + count; }
    const Entry* begin() const { return entries.data(); }
    const Entry* end() const { return entries.data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Entry& operator[](std::size_t position) { return entries[position]; }
    const Entry& operator[](std::size_t position) const { return entries[position]; }

    Entry* find(VoiceHandle loop) { return orNull(std::ranges::find(*this, loop, &Entry::handle)); }
    const Entry* find(VoiceHandle loop) const { return orNull(std::ranges::find(*this, loop, &Entry::handle)); }
    Entry* findByNumber(int number) { return orNull(std::ranges::find(*this, number, &Entry::loopNumber)); }
    const Entry* findByNumber(int number) const { return orNull(std::ranges::find(*this, number, &Entry::loopNumber)); }

    std::optional<VoiceHandle> loopHandleForLoopNumber(int number) const {
        const Entry* entry = findByNumber(number);
        return entry ? std::optional(entry->handle) : std::nullopt;
    }

    std::optional<int> loopNumberForHandle(VoiceHandle loop) const {
        const Entry* entry = find(loop);
        return entry ? std::optional(entry->loopNumber) : std::nullopt;
    }

    /// The host and the panel name a loop's inputs by position among the other loops; this gives that loop's number.
    std::optional<int> routingSourceLoopNumberForSlot(VoiceHandle loop, int inputSlot) const {
        const Entry* target = find(loop);
        if (!target || inputSlot < 0 || static_cast<std::size_t>(inputSlot) + 1 >= count)
            return std::nullopt;
        const Entry* source = begin() + inputSlot;
        return (source < target ? source : source + 1)->loopNumber;
    }

    /// The list must have room.
    Entry& insert(const Entry& entry) {
        assert(count < entries.size());
        Entry* place = std::ranges::upper_bound(*this, entry.loopNumber, {}, &Entry::loopNumber);
        ++count;
        std::move_backward(place, end() - 1, end());
        return *place = entry;
    }

    void erase(VoiceHandle loop) {
        if (Entry* entry = find(loop)) {
            std::move(entry + 1, end(), entry);
            --count;
        }
    }

    /// For a caller that goes on to overwrite every entry, in order.
    void resize(std::size_t size) { count = size; }

private:
    template <typename Pointer>
    Pointer orNull(Pointer found) const {
        return found == end() ? nullptr : found;
    }

    std::size_t count = 0;
    std::array<Entry, kMaxLoops> entries{};
};

} // namespace vorn
