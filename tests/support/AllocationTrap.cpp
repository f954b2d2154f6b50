/*
 * Counts heap calls per thread in one of two ways: through hooks when a sanitizer owns the
 * allocator, and otherwise by defining malloc and its relatives in front of glibc's own. Both ways
 * feed thread-local counters that only count upwards. A trap notes their values when it is made
 * and subtracts them later, so traps can be nested and calls on other threads do not show.
 */
#include "support/AllocationTrap.h"

#include <cerrno>

namespace {

// The default model may itself allocate, on a thread's first access.
[[gnu::tls_model("initial-exec")]] thread_local std::size_t threadAllocations = 0;
[[gnu::tls_model("initial-exec")]] thread_local std::size_t threadFrees = 0;

void countAllocation(const volatile void* /*block*/, std::size_t /*bytes*/) {
    ++threadAllocations;
}

void countFree(const volatile void* block) {
    // Freeing null does nothing, so it adds 0.
    threadFrees += block != nullptr;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// A sanitizer owns the allocator, and reports to hooks instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
[[maybe_unused]] static const int hooks = __sanitizer_install_malloc_and_free_hooks(countAllocation, countFree);

#else

static void* counted(void* block) {
    // A failed request is counted as well, since the block is not examined.
    countAllocation(block, 0);
    return block;
}

#pragma GCC visibility push(default)
extern "C" {

// These are glibc's own entry points. The replacements below must call them, as calling malloc
// from within malloc would recurse without end.
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void* __libc_memalign(std::size_t alignment, std::size_t bytes);
void __libc_free(void* block);

void* malloc(std::size_t bytes) noexcept {
    return counted(__libc_malloc(bytes));
}

void* calloc(std::size_t count, std::size_t bytes) noexcept {
    return counted(__libc_calloc(count, bytes));
}

void* realloc(void* block, std::size_t bytes) noexcept {
    // A resize counts as one allocation and no free, even when the block moves.
    return counted(__libc_realloc(block, bytes));
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
    return counted(__libc_memalign(alignment, bytes));
}

int posix_memalign(void** block, std::size_t alignment, std::size_t bytes) noexcept {
    *block = aligned_alloc(alignment, bytes);
    return *block != nullptr ? 0 : ENOMEM;
}

void free(void* block) noexcept {
    countFree(block);
    __libc_free(block);
}
}
#pragma GCC visibility pop

#endif

namespace vorn::test {

AllocationTrap::AllocationTrap() : allocationsBefore(threadAllocations), freesBefore(threadFrees) {}

std::size_t AllocationTrap::allocations() const {
    return threadAllocations - allocationsBefore;
}

std::size_t AllocationTrap::frees() const {
    return threadFrees - freesBefore;
}

} // namespace vorn::test
