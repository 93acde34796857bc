#pragma once
// Numbers in page output: plain base ten, "-" before negative values, nothing else.

#include <charconv>
#include <cstdint>
#include <string>

namespace tavrin::output {

inline void appendDecimal(std::string& out, std::int16_t number) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

}  // namespace tavrin::output
