#pragma once
// The one hash of names: 64-bit FNV-1a, fed a byte at a time so a caller can
// fold letter case or find a name's end in the same pass.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin::platform {

class Fnv1a {
 public:
  constexpr void add(char c) noexcept {
    value_ ^= static_cast<unsigned char>(c);
    value_ *= 1099511628211ull;
  }
  constexpr std::size_t value() const noexcept { return static_cast<std::size_t>(value_); }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

constexpr std::size_t fnv1a(std::string_view text) noexcept {
  Fnv1a hash;
  for (char c : text) hash.add(c);
  return hash.value();
}

}  // namespace tavrin::platform
