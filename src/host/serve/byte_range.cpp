/*
 * Reads a Range header against a file's size and yields a first byte and length, clipped to the
 * file. Syntax is judged before the range is compared with the size, so "bytes=5-3" means the
 * whole file even when the file has two bytes.
 */
#include "host/serve/byte_range.h"

#include <charconv>

namespace tavrin::host::serve {
namespace {

// The whole text must be digits: a sign, a space, trailing characters or a value past 64 bits
// gives none.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeRequest parseRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  RangeRequest whole;
  // Malformed ranges and lists of ranges are ignored, as the protocol allows: the whole file is sent.
  if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) return whole;
  const std::string_view range = header.substr(kUnit.size());
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view firstText = range.substr(0, dash);
  const std::string_view lastText = range.substr(dash + 1);
  RangeRequest result{RangeRequest::Kind::Partial, {}};
  if (firstText.empty()) {
    const std::optional<std::uint64_t> suffix = number(lastText);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return {RangeRequest::Kind::Unsatisfiable, {}};
    // A suffix longer than the file takes all of it: 500 of 200 bytes gives first 0, length 200.
    const std::uint64_t length = *suffix < size ? *suffix : size;
    result.range = {size - length, length};
    return result;
  }
  const std::optional<std::uint64_t> first = number(firstText);
  if (!first) return whole;
  // An empty file would wrap size - 1 around; the check against size below then refuses it.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!lastText.empty()) {
    const std::optional<std::uint64_t> given = number(lastText);
    if (!given || *given < *first) return whole;
    if (*given < last) last = *given;
  }
  if (*first >= size) return {RangeRequest::Kind::Unsatisfiable, {}};
  // Both ends are included: "bytes=900-2000" of 1000 bytes has last 999 and length 100.
  result.range = {*first, last - *first + 1};
  return result;
}

}  // namespace tavrin::host::serve
