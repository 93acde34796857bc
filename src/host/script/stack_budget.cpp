#include "host/script/stack_budget.h"

#include <pthread.h>

#include <algorithm>

namespace tavrin::host {
namespace {

// Left for the component, the XML parser and the error path below the deepest page frame.
constexpr std::size_t kReserve = 512 * 1024;
// Used when the thread's stack cannot be measured: the smallest stack a thread is given here.
constexpr std::size_t kAssumedUsable = 1024 * 1024;

// The lowest address of the calling thread's stack, or 0 when it cannot be
// told. Asked once per thread: a thread's stack never moves, and on the main
// thread the C library answers by reading the whole memory map of the process.
std::uintptr_t stackLowestAddress() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* address = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0;
  pthread_attr_destroy(&attributes);
  return known ? reinterpret_cast<std::uintptr_t>(address) : 0;
}

}  // namespace

StackBudget::StackBudget() {
  char here = 0;
  const auto top = reinterpret_cast<std::uintptr_t>(&here);
  thread_local const std::uintptr_t measured = stackLowestAddress();
  const std::uintptr_t lowest = measured != 0 ? measured : (top > kAssumedUsable ? top - kAssumedUsable : 0);
  // A quarter of what is left at least stays free, however large the stack.
  const std::size_t left = top > lowest ? top - lowest : 0;
  floor_ = lowest + std::max(kReserve, left / 4);
}

}  // namespace tavrin::host
