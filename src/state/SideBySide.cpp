#include "state/SideBySide.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace vorn {
unsigned availableCores() {
    // A process limited to some of the cores would only crowd them with more threads.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

void lowerBelowAudio() {
    // Where even that is refused, the thread stays as it was, which is no worse than before.
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

BackgroundWork::BackgroundWork(std::function<void()> work)
    : thread([this, toDo = std::move(work)] {
          lowerBelowAudio();
          toDo();
          ended.store(true, std::memory_order_release);
      }) {}

ThreadGroup::ThreadGroup(unsigned count, const std::function<void(unsigned)>& work) {
    threads.reserve(count);
    for (unsigned thread = 0; thread < count; ++thread) {
        try {
            threads.emplace_back(
                [work](unsigned number) {
                    lowerBelowAudio();
                    work(number);
                },
                thread);
        } catch (const std::system_error&) {
            break; // The threads that did start share the work.
        }
    }
}

void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& job) {
    std::atomic<std::size_t> next{0};
    const auto work = [&](unsigned thread) {
        for (std::size_t index = next++; index < count; index = next++)
            job(index, thread);
    };
    // The group joins its threads as it goes, at the end of this call.
    const ThreadGroup group(static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count)), work);
    if (group.size() == 0)
        work(0);
}

} // namespace vorn
