#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

namespace testing_support {
long allocationCount() { return gAllocations.load(); }
void countAllocation() { gAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace testing_support

void* operator new(std::size_t n) {
    testing_support::countAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Memory from a no-throw new is given back through the plain delete above, so it must come from
// malloc too (the GL driver's compiler allocates this way).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    testing_support::countAllocation();
    return std::malloc(n ? n : 1);
}
