#pragma once
// The tree's large arenas: growable arrays of plain data. A menu of a million
// items appends millions of elements, so an append is a bounds check and a
// copy, with the rare growth kept out of line; and it writes a hundred
// megabytes once, front to back, so blocks of a huge page and more are mapped
// on their own, in whole huge pages on a huge-page boundary, and marked for
// huge pages where the system offers them: on small pages, every 4 KiB costs
// a fault and its zeroing. Smaller blocks come from the ordinary allocator.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tavrin::platform::xml {

template <class T>
class ArenaArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

 public:
  ArenaArray() = default;
  // A copy is sized for its elements alone.
  ArenaArray(const ArenaArray& other) {
    if (other.size_ == 0) return;
    capacity_ = other.size_;
    data_ = allocate(capacity_);
    size_ = other.size_;
    std::memcpy(data_, other.data_, size_ * sizeof(T));
  }
  ArenaArray(ArenaArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ArenaArray& operator=(ArenaArray other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ArenaArray() { deallocate(data_, capacity_); }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  const T* data() const { return data_; }
  T* data() { return data_; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T& operator[](std::size_t index) { return data_[index]; }

  // By value: `item` may lie in the array that grows.
  void push_back(T item) {
    if (size_ == capacity_) [[unlikely]] grow(1);
    data_[size_++] = item;
  }
  void append(const T* items, std::size_t count) {
    if (capacity_ - size_ < count) [[unlikely]] grow(count);
    if (count != 0) std::memcpy(data_ + size_, items, count * sizeof(T));
    size_ += count;
  }
  // Puts `count` items before the one at `at`.
  void insert(std::size_t at, const T* items, std::size_t count) {
    if (capacity_ - size_ < count) grow(count);
    std::memmove(data_ + at + count, data_ + at, (size_ - at) * sizeof(T));
    std::memcpy(data_ + at, items, count * sizeof(T));
    size_ += count;
  }
  // Drops the items from `size` on.
  void truncate(std::size_t size) { size_ = std::min(size, size_); }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) reallocate(capacity);
  }

 private:
  static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

  static std::size_t mappedBytes(std::size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }
  // A mapped block holds at least the items asked for, so its capacity keeps it on this side of the line.
  static bool isMapped(std::size_t count) { return count * sizeof(T) >= kHugePageBytes; }

  // Room for at least `count` items; a mapped block raises `count` to all the items it holds.
  static T* allocate(std::size_t& count) {
    if (count > (SIZE_MAX - 2 * kHugePageBytes) / sizeof(T)) throw std::bad_alloc();
    if (!isMapped(count)) return std::allocator<T>().allocate(count);
    // The system aligns a mapping to small pages only: one huge page more is
    // mapped, and what lies outside the aligned block is given back.
    const std::size_t mapped = mappedBytes(count * sizeof(T));
    void* block = mmap(nullptr, mapped + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (address + kHugePageBytes - 1) & ~std::uintptr_t{kHugePageBytes - 1};
    if (start != address) munmap(block, start - address);
    munmap(reinterpret_cast<void*>(start + mapped), kHugePageBytes - (start - address));
    madvise(reinterpret_cast<void*>(start), mapped, MADV_HUGEPAGE);  // a hint: without it the block is simply on small pages
    count = mapped / sizeof(T);
    return reinterpret_cast<T*>(start);
  }

  static void deallocate(T* block, std::size_t count) {
    if (block == nullptr) return;
    if (isMapped(count)) {
      munmap(block, mappedBytes(count * sizeof(T)));
    } else {
      std::allocator<T>().deallocate(block, count);
    }
  }

  // Room for `more` items beyond the size, at least doubling, so appends stay amortised O(1).
  [[gnu::noinline]] void grow(std::size_t more) {
    if (more > SIZE_MAX / 2 - size_) throw std::bad_alloc();
    reallocate(std::max(size_ + more, std::max<std::size_t>(capacity_ * 2, 16)));
  }

  void reallocate(std::size_t capacity) {
    T* block = allocate(capacity);  // may raise the capacity
    if (size_ != 0) std::memcpy(block, data_, size_ * sizeof(T));
    deallocate(data_, capacity_);
    data_ = block;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavrin::platform::xml
