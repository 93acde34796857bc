#pragma once
// The Range header of a request for a file: one range of bytes, or none.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::host::serve {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

struct RangeRequest {
  enum class Kind {
    Whole,         // no range, or one this server does not honour (several ranges): the whole file
    Partial,       // 206 with `range`
    Unsatisfiable  // 416
  };
  Kind kind = Kind::Whole;
  ByteRange range;
};

// Reads "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX" against a file of `size` bytes.
RangeRequest parseRange(std::string_view header, std::uint64_t size);

}  // namespace tavrin::host::serve
