#pragma once
// The memory one page may hold. While a PageMemoryBudget is in scope, every
// allocation made on its thread (the page's strings, arrays, dictionaries and
// whatever the objects it calls allocate) counts against it, and one that would
// pass the limit fails with std::bad_alloc, which the page sees as "Out of memory".

#include <cstdint>

namespace tavrin::host::serve {

class PageMemoryBudget {
 public:
  explicit PageMemoryBudget(std::uint64_t limit);
  ~PageMemoryBudget();
  PageMemoryBudget(const PageMemoryBudget&) = delete;
  PageMemoryBudget& operator=(const PageMemoryBudget&) = delete;

  // True once an allocation was refused.
  bool exceeded() const;
};

}  // namespace tavrin::host::serve
