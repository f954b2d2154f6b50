#pragma once

#include <juce_core/juce_core.h>

namespace vorn::test {

/// While it lives, a thread that holds `callbackLock` ends the process if it does what the audio cannot wait for. That
/// covers the audio callback, and every pass through the gate from any other thread. One watch at a time, made and
/// destroyed while nobody holds the lock.
///
/// Linked with RealtimeSanitizer's run-time, it sees the heap, sleeping, waiting, files and sockets, and every mutex
/// but those that inherit priority. The other sanitizers cannot share a program with that: there it sees the heap
/// alone.
class RealTimeWatch {
public:
    explicit RealTimeWatch(const juce::CriticalSection& callbackLock);
    ~RealTimeWatch();

    static bool seesSystemCalls();

    /// How often the lock has been taken under a watch, not counting nested holds.
    static std::uint64_t holdsWatched();
};

} // namespace vorn::test
