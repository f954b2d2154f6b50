/*
 * Measures how much memory the process gains during a piece of work, from the kernel's own counts
 * under /proc/self.
 */
#pragma once

#include <fstream>
#include <string>

namespace vorn::bench {

// The field must include its colon, as the words are compared whole; one that is not found gives
// 0.
inline double processStatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != field) {
    }
    double kibibytes = 0.0;
    status >> kibibytes;
    return kibibytes * 1024.0;
}

inline double residentBytes() {
    return processStatusBytes("VmRSS:");
}

/// How far the process grew at its largest while `work` ran.
template <typename Work>
double peakGrowthBytes(Work&& work) {
    constexpr int kResetPeak = 5;
    // The temporary stream closes at the end of this statement, so the peak is reset before work
    // starts.
    std::ofstream("/proc/self/clear_refs") << kResetPeak;
    const double before = residentBytes();
    work();
    return processStatusBytes("VmHWM:") - before;
}

} // namespace vorn::bench
