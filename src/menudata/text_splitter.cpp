#include "menudata/text_splitter.h"

#include <cstring>

namespace tavrin::menudata {

namespace {

// Where `separator` (not empty) first occurs in `text`, or npos. memchr finds
// each place its first byte occurs at once, where a plain find tries every byte.
std::size_t findSeparator(std::string_view text, std::string_view separator) {
  if (separator.size() > text.size()) return std::string_view::npos;
  const std::size_t lastStart = text.size() - separator.size();
  for (std::size_t from = 0; from <= lastStart; ++from) {
    const void* hit = std::memchr(text.data() + from, separator.front(), lastStart + 1 - from);
    if (hit == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text.substr(from, separator.size()) == separator) return from;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view cutToken(std::string_view& text, std::string_view separator) {
  // An empty separator occurs nowhere, so a split always comes to an end.
  const std::size_t at = separator.empty() ? std::string_view::npos : findSeparator(text, separator);
  if (at == std::string_view::npos) {
    const std::string_view whole = text;
    text = {};
    return whole;
  }
  const std::string_view piece = text.substr(0, at);
  text.remove_prefix(at + separator.size());
  return piece;
}

std::vector<std::string_view> splitText(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  forEachPiece(text, separator, [&pieces](std::string_view piece) { pieces.push_back(piece); });
  return pieces;
}

std::size_t countPieces(std::string_view text, std::string_view separator) {
  std::size_t count = 0;
  forEachPiece(text, separator, [&count](std::string_view) { ++count; });
  return count;
}

}  // namespace tavrin::menudata
