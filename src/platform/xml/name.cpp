#include "platform/xml/name.h"

#include <cstdio>

namespace tavrin::platform::xml {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

constexpr Range kNameStartRanges[] = {
    {':', ':'},       {'A', 'Z'},       {'_', '_'},       {'a', 'z'},         {0xC0, 0xD6},     {0xD8, 0xF6},
    {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D},   {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};

constexpr Range kNameOnlyRanges[] = {
    {'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

template <std::size_t N>
bool inRanges(char32_t c, const Range (&ranges)[N]) {
  for (const Range& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

bool isNameStartChar(char32_t c) { return inRanges(c, kNameStartRanges); }
bool isNameChar(char32_t c) { return isNameStartChar(c) || inRanges(c, kNameOnlyRanges); }

// Decodes one UTF-8 sequence at the front of `text` and drops it; nullopt for
// a malformed, overlong or surrogate sequence.
std::optional<char32_t> takeUtf8(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  text.remove_prefix(length);
  return c;
}

// A character as a reader of the message can see it: itself when printable
// ASCII, its code point otherwise.
std::string shown(char32_t c) {
  if (c > 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace

std::optional<std::string> nameRefusal(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  bool first = true;
  while (!name.empty()) {
    const std::optional<char32_t> c = takeUtf8(name);
    if (!c) return "it is not valid UTF-8";
    if (first && !isNameStartChar(*c)) return "a name cannot start with " + shown(*c);
    if (!isNameChar(*c)) return "a name cannot contain " + shown(*c);
    first = false;
  }
  return std::nullopt;
}

}  // namespace tavrin::platform::xml
