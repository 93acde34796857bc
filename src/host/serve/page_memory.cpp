#include "host/serve/page_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace tavrin::host::serve {
namespace {

// After the first refusal the page may take this much more, so that raising its
// error and ending it (both allocate) do not fail in turn.
constexpr std::int64_t kReserve = 1024 * 1024;

struct Account {
  std::int64_t limit = 0;
  std::int64_t used = 0;  // may go below 0: memory from before the page freed during it
  bool exceeded = false;
};

// Per thread, so that no lock is taken: a page runs on one worker from start to end.
thread_local Account* current = nullptr;

void* allocate(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  if (Account* account = current) {
    const auto taken = static_cast<std::int64_t>(malloc_usable_size(memory));
    const std::int64_t ceiling = account->exceeded ? account->limit + kReserve : account->limit;
    if (account->used + taken > ceiling) {
      std::free(memory);
      account->exceeded = true;
      throw std::bad_alloc();
    }
    account->used += taken;
  }
  return memory;
}

void release(void* memory) noexcept {
  if (memory == nullptr) return;
  if (Account* account = current) account->used -= static_cast<std::int64_t>(malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

PageMemoryBudget::PageMemoryBudget(std::uint64_t limit) {
  current = new Account{static_cast<std::int64_t>(limit), 0, false};
}

PageMemoryBudget::~PageMemoryBudget() {
  Account* account = current;
  current = nullptr;
  delete account;
}

bool PageMemoryBudget::exceeded() const { return current != nullptr && current->exceeded; }

}  // namespace tavrin::host::serve

// The program's allocation functions, replaced so that the budget above sees
// them; the non-throwing forms of the library call these. Weak, so that a
// sanitizer runtime linked in statically keeps its own (and no budget holds there).
#define TAVRIN_REPLACED __attribute__((weak))
TAVRIN_REPLACED void* operator new(std::size_t size) { return tavrin::host::serve::allocate(size); }
TAVRIN_REPLACED void* operator new[](std::size_t size) { return tavrin::host::serve::allocate(size); }
TAVRIN_REPLACED void operator delete(void* memory) noexcept { tavrin::host::serve::release(memory); }
TAVRIN_REPLACED void operator delete[](void* memory) noexcept { tavrin::host::serve::release(memory); }
TAVRIN_REPLACED void operator delete(void* memory, std::size_t) noexcept { tavrin::host::serve::release(memory); }
TAVRIN_REPLACED void operator delete[](void* memory, std::size_t) noexcept { tavrin::host::serve::release(memory); }
