#pragma once
// How much of the current thread's stack a recursive walk may still use, so
// that a deeply nested page ends in an error rather than a stack overflow.

#include <cstddef>
#include <cstdint>

namespace tavrin::host {

class StackBudget {
 public:
  // Measures the calling thread's stack; the walk must run on that thread.
  StackBudget();

  // True while the caller's frame is still above the reserve kept for the
  // calls that the page makes into the component and the platform.
  bool available() const {
    char probe = 0;
    return reinterpret_cast<std::uintptr_t>(&probe) > floor_;
  }

 private:
  std::uintptr_t floor_ = 0;
};

}  // namespace tavrin::host
