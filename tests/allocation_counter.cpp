/*
 * Replaces the global operator new and delete with versions on malloc and free that add to a
 * per-thread total while at least one counter is alive; a counter notes the total when it is made
 * and reports the difference.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocations = 0;
thread_local int counting = 0;

void* allocate(std::size_t size) {
    if (counting > 0) {
        ++allocations;
    }
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace pinwheel::testing {

AllocationCounter::AllocationCounter() : start_(allocations) {
    ++counting;
}

AllocationCounter::~AllocationCounter() {
    --counting;
}

std::size_t AllocationCounter::count() const {
    return allocations - start_;
}

}  // namespace pinwheel::testing
