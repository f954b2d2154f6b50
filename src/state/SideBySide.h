#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vorn {

/// The threads that slow, independent work may take: one for each core that this process may run on, and at least one.
unsigned availableCores();

/// Puts the calling thread below every thread of normal priority, and so below the audio, however that runs: it gets a
/// core only where no other thread wants one. Such a thread must not take a lock that the audio thread waits for.
void lowerBelowAudio();

/// Runs `work` on a thread of its own, lowered below the audio, while the caller goes on. Joined when this goes, so
/// whatever `work` uses must outlive it. `work` must not throw.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work);
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    ~BackgroundWork() = default;

    /// Once true, what `work` did is there to be read.
    bool hasEnded() const { return ended.load(std::memory_order_acquire); }

private:
    std::atomic<bool> ended{false};
    std::jthread thread;
};

/// Up to `threads` threads of their own, lowered below the audio, each running `work` with its number, while the caller
/// goes on. They are joined when this goes, so whatever `work` uses must outlive it. `work` must not throw.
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
/// order. The caller's thread waits until all have ended.
/// `job` is given the index and the number of the thread that runs it, below `threads`, and must not throw.
void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& job);

} // namespace vorn
