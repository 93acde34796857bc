#pragma once
// Making one chosen allocation fail, to reach the out-of-memory paths.

#include <cstddef>

namespace tavrin::test_support {

// While alive, allocation number `n` (counted from 1, in any thread) throws
// std::bad_alloc; the ones before and after it succeed. Only in a test program
// that links failing_allocation.cpp, which replaces the global operator new.
class FailingAllocation {
 public:
  explicit FailingAllocation(std::size_t n);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // True once the chosen allocation has been refused.
  bool happened() const;
};

}  // namespace tavrin::test_support
