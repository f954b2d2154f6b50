#pragma once

#include <cstddef>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace vorn {

/// What Linux could still provide, swap included; no limit where it does not say. Reads a file.
inline std::size_t availableMemoryBytes() {
    std::ifstream report("/proc/meminfo");
    std::size_t totalKb = 0;
    std::size_t kb = 0;
    for (std::string name; report >> name >> kb; report.ignore(std::numeric_limits<int>::max(), '\n'))
        if (name == "MemAvailable:" || name == "SwapFree:")
            totalKb += kb;
    return totalKb > 0 ? totalKb * 1024 : std::numeric_limits<std::size_t>::max();
}

/// Throws std::bad_alloc where an allocation would take nearly all the memory that is left. Linux grants more than it
/// has, and kills the host when the pages are touched. Not on the audio thread.
inline void requireAvailableMemory(std::size_t bytes) {
    constexpr std::size_t kAlwaysAvailableBytes = 16 << 20;
    if (bytes > kAlwaysAvailableBytes && bytes > availableMemoryBytes() / 4 * 3)
        throw std::bad_alloc();
}

} // namespace vorn
