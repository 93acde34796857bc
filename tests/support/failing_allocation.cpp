// The global operator new of a test program, with one allocation made to fail on request.
#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tavrin::test_support {
namespace {

// 0: no failure armed. Otherwise the number of allocations left before the one that fails.
std::atomic<std::size_t> allocationsLeft{0};
// Stays set after the failure until the next FailingAllocation is constructed.
std::atomic<bool> refused{false};

// Counts down to the chosen allocation: with 3 armed, two calls pass (3 to 2, 2 to 1) and the
// third, taking 1 to 0, is refused and disarms the counter. A failed exchange reloads left, so
// racing threads cannot step below zero.
bool refuseThisOne() {
  std::size_t left = allocationsLeft.load(std::memory_order_relaxed);
  while (left != 0) {
    if (allocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      if (left != 1) return false;
      refused.store(true, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

void* allocate(std::size_t size) {
  if (refuseThisOne()) throw std::bad_alloc();
  // malloc may return null for size 0, which would look like exhaustion, so one byte is requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

FailingAllocation::FailingAllocation(std::size_t n) {
  // Cleared before arming, so a failure in another thread cannot be erased.
  refused.store(false);
  allocationsLeft.store(n);
}

// Disarms a countdown that was never reached.
FailingAllocation::~FailingAllocation() { allocationsLeft.store(0); }

bool FailingAllocation::happened() const { return refused.load(); }

}  // namespace tavrin::test_support

void* operator new(std::size_t size) { return tavrin::test_support::allocate(size); }
void* operator new[](std::size_t size) { return tavrin::test_support::allocate(size); }
// Counts like the throwing form, but reports refusal as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return tavrin::test_support::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
