#include "stage/RealTimeWatch.h"

#include "support/AllocationTrap.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

// The linker's --wrap sends every call of ours and of JUCE's through the two functions at the end of this file.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* mutex);

#if VORN_REAL_TIME_SANITIZER

// The run-time is a set of interceptors, so code that GCC has compiled can use it.
extern "C" {
void __rtsan_realtime_enter();
void __rtsan_realtime_exit();
void __rtsan_disable();
void __rtsan_enable();

const char* __rtsan_default_options() {
    return "external_symbolizer_path=/usr/bin/addr2line";
}
}

namespace {

void enterRealTime() {
    __rtsan_realtime_enter();
}

void leaveRealTime() {
    __rtsan_realtime_exit();
}

/// Whoever holds a mutex that inherits priority runs at the priority of its waiter, and so is soon done.
int callOnMutex(int (*call)(pthread_mutex_t*), pthread_mutex_t* mutex) {
    constexpr int kInheritsPriority = 32; // glibc's PTHREAD_MUTEX_PRIO_INHERIT_NP
    if ((mutex->__data.__kind & kInheritsPriority) == 0)
        return call(mutex);
    __rtsan_disable();
    const int result = call(mutex);
    __rtsan_enable();
    return result;
}

} // namespace

#else

namespace {

thread_local std::optional<vorn::test::AllocationTrap> trap;

void enterRealTime() {
    trap.emplace();
}

void leaveRealTime() {
    if (trap->heapCalls() == 0)
        return;
    std::fputs("malloc or free in a real-time context\n", stderr);
    std::abort();
}

int callOnMutex(int (*call)(pthread_mutex_t*), pthread_mutex_t* mutex) {
    return call(mutex);
}

} // namespace

#endif

namespace {

// Relaxed, so that they give the thread sanitizer no ordering that the code under test does not have.
std::atomic<const void*> watchedMutex = nullptr;
std::atomic<std::uint64_t> holds = 0;
thread_local int holdDepth = 0;

} // namespace

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
    const int result = callOnMutex(__real_pthread_mutex_lock, mutex);
    if (mutex == watchedMutex.load(std::memory_order_relaxed) && holdDepth++ == 0) {
        holds.fetch_add(1, std::memory_order_relaxed);
        enterRealTime();
    }
    return result;
}

extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* mutex) {
    if (mutex == watchedMutex.load(std::memory_order_relaxed) && --holdDepth == 0)
        leaveRealTime();
    return callOnMutex(__real_pthread_mutex_unlock, mutex);
}

namespace vorn::test {

static_assert(sizeof(juce::CriticalSection) == sizeof(pthread_mutex_t), "the lock's address is its mutex's");

RealTimeWatch::RealTimeWatch(const juce::CriticalSection& callbackLock) {
    watchedMutex = &callbackLock;
}

RealTimeWatch::~RealTimeWatch() {
    watchedMutex = nullptr;
}

bool RealTimeWatch::seesSystemCalls() {
    return VORN_REAL_TIME_SANITIZER;
}

std::uint64_t RealTimeWatch::holdsWatched() {
    return holds;
}

} // namespace vorn::test
