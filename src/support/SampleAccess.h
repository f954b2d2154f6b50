#pragma once

#include <atomic>

namespace vorn {

// Loop audio is saved, duplicated and drawn while it is being recorded. Every store into a live loop buffer, and every
// load from another thread, goes through these two: plain moves on x86-64, but no data race. The audio thread's own
// loads need nothing.

inline void storeSample(double& sample, double value) {
    std::atomic_ref(sample).store(value, std::memory_order_relaxed);
}

inline double loadSample(const double& sample) {
    return std::atomic_ref(const_cast<double&>(sample)).load(std::memory_order_relaxed);
}

} // namespace vorn
