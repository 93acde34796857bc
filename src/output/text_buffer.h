#pragma once
// Page text built from many small pieces: a writer makes room for a whole
// record at once, then writes its pieces through a plain pointer, so each
// piece costs a copy and no check of its own.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tavrin::output {

class TextBuffer {
 public:
  TextBuffer();

  // At least `count` writable bytes after the text; what is written there
  // counts once setEnd says where it stops.
  char* room(std::size_t count) {
    if (capacity_ - size_ < count) grow(count);
    return data_.get() + size_;
  }
  // The text now ends at `end`, within the room last made.
  void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void append(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(std::size_t count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavrin::output
