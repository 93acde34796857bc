#include "host/stack_budget.h"

#include <pthread.h>

#include <algorithm>

namespace tavrin::host {
namespace {

// Left for the component, the XML parser and the error path below the deepest page frame.
constexpr std::size_t kReserve = 512 * 1024;
// Used when the thread's stack cannot be measured: the smallest stack a thread is given here.
constexpr std::size_t kAssumedUsable = 1024 * 1024;

}  // namespace

StackBudget::StackBudget() {
  char here = 0;
  const auto top = reinterpret_cast<std::uintptr_t>(&here);
  std::uintptr_t lowest = top > kAssumedUsable ? top - kAssumedUsable : 0;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0) {
      lowest = reinterpret_cast<std::uintptr_t>(address);
    }
    pthread_attr_destroy(&attributes);
  }
  // A quarter of what is left at least stays free, however large the stack.
  const std::size_t left = top > lowest ? top - lowest : 0;
  floor_ = lowest + std::max(kReserve, left / 4);
}

}  // namespace tavrin::host
