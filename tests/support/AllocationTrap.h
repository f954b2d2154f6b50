#pragma once

#include <cstddef>

namespace vorn::test {

/// Counts how often the thread that made it allocates or frees while it lives, through `new` and `malloc` alike.
class AllocationTrap {
public:
    AllocationTrap();

    std::size_t allocations() const;
    std::size_t frees() const;
    std::size_t heapCalls() const { return allocations() + frees(); }

private:
    std::size_t allocationsBefore;
    std::size_t freesBefore;
};

/// The number of allocations and frees that the action makes on this thread.
template <typename Action>
std::size_t heapCallsDuring(Action&& action) {
    const AllocationTrap trap;
    action();
    return trap.heapCalls();
}

} // namespace vorn::test
