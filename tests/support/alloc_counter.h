// Counts every heap allocation a test binary makes. Linking alloc_counter.cpp replaces the global
// operator new for the whole binary, so a test using it gets a binary of its own: the address
// sanitizer no longer sees those allocations.
#pragma once

namespace testing_support {

// Allocations made so far; compare two readings around the frames being measured.
long allocationCount();

// For allocators that bypass operator new (Bullet's hooks) to be counted as well.
void countAllocation();

}  // namespace testing_support
