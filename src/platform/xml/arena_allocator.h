#pragma once
// Memory for the tree's large arenas: a menu of a million items writes a
// hundred megabytes once, front to back, and on 4 KiB pages every one of
// them costs a fault. Blocks of a few megabytes and more are mapped on their
// own and marked for huge pages where the system offers them; smaller ones
// come from the ordinary allocator.

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace tavrin::platform::xml {

template <class T>
struct ArenaAllocator {
  using value_type = T;

  ArenaAllocator() = default;
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>&) {}

  static constexpr std::size_t kMappedBytes = std::size_t{4} << 20;

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kMappedBytes) return std::allocator<T>().allocate(count);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without it the block is simply on small pages
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kMappedBytes) {
      std::allocator<T>().deallocate(block, count);
    } else {
      munmap(block, bytes);
    }
  }

  template <class U>
  bool operator==(const ArenaAllocator<U>&) const {
    return true;
  }
};

}  // namespace tavrin::platform::xml
