#pragma once

#include <cstddef>
#include <functional>

namespace vorn {

/// The threads that slow, independent work may take: one for each core, and at least one.
unsigned availableCores();

/// Runs `job` for every index below `count` on up to `threads` threads of its own, taking the indices in ascending
/// order. The caller's thread waits, and calls `whileWaiting` every few tens of milliseconds until all have ended.
/// `job` is given the index and the number of the thread that runs it, below `threads`, and must not throw.
void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& job,
                   const std::function<void()>& whileWaiting = {});

} // namespace vorn
