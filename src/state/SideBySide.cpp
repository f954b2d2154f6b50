#include "state/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vorn {
namespace {

constexpr std::chrono::milliseconds kWaitingInterval{40};

} // namespace

unsigned availableCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& job,
                   const std::function<void()>& whileWaiting) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    unsigned running = 0;
    const auto work = [&](unsigned thread) {
        for (std::size_t index = next++; index < count; index = next++)
            job(index, thread);
        const std::scoped_lock lock(mutex);
        --running;
        ended.notify_all();
    };

    std::vector<std::jthread> workers;
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count));
    for (unsigned thread = 0; thread < wanted; ++thread) {
        const std::scoped_lock lock(mutex);
        try {
            workers.emplace_back(work, thread);
            ++running;
        } catch (const std::system_error&) {
            break; // The threads that did start take every index.
        }
    }
    if (workers.empty()) {
        ++running;
        work(0);
    }

    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, kWaitingInterval, [&] { return running == 0; }))
        if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
}

} // namespace vorn
