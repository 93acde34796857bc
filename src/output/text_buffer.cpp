#include "output/text_buffer.h"

#include <algorithm>
#include <utility>

namespace tavrin::output {

// Enough for the statements of most menus, so that few ever grow it.
constexpr std::size_t kInitialCapacity = 4096;

TextBuffer::TextBuffer() : data_(new char[kInitialCapacity]), capacity_(kInitialCapacity) {}

void TextBuffer::grow(std::size_t count) {
  // Doubling keeps a long list's statement at a copy per byte, all told.
  const std::size_t capacity = std::max(capacity_ * 2, size_ + count);
  std::unique_ptr<char[]> data(new char[capacity]);
  std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace tavrin::output
