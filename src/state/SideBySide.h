#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vorn {

/// How often a caller that waits for work on other threads looks up.
inline constexpr std::chrono::milliseconds kWaitingInterval{40};

/// The threads that slow, independent work may take: one for each core that this process may run on, and at least one.
unsigned availableCores();

/// Up to `threads` threads of their own, each running `work` with its number, while the caller goes on. They are
/// joined when this goes, so whatever `work` uses must outlive it. `work` must not throw.
class ThreadGroup {
public:
    ThreadGroup(unsigned threads, const std::function<void(unsigned)>& work);
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() = default;

    /// None when the system gave no thread: the caller then has the work to do itself.
    std::size_t size() const { return threads.size(); }

private:
    std::vector<std::jthread> threads;
};

/// Runs `job` for every index below `count` on up to `threads` threads of its own, taking the indices in ascending
/// order. The caller's thread waits, and calls `whileWaiting` every few tens of milliseconds until all have ended.
/// `job` is given the index and the number of the thread that runs it, below `threads`, and must not throw.
void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& job,
                   const std::function<void()>& whileWaiting = {});

} // namespace vorn
