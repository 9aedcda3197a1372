#pragma once

// Counts the heap allocations made on this thread while a counter is alive. The test program
// that includes allocation_counter.cpp replaces the global operator new to do the counting.

#include <cstddef>

namespace pinwheel::testing {

class AllocationCounter {
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;

  private:
    std::size_t start_;
};

}  // namespace pinwheel::testing
