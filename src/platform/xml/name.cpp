/*
 * Checks a UTF-8 string against the XML name rules and words the reason when it breaks one.
 * nameRefusal decodes one character at a time and tests it against two range tables, one for
 * characters that can open a name and one for those allowed only after the first.
 */
#include "platform/xml/name.h"

#include <cstdio>

#include "platform/text/utf8.h"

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

// A character as a reader of the message can see it: itself when printable
// ASCII, its code point otherwise.
std::string shown(char32_t c) {
  if (c > 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
  char buffer[16];
  // A space gives U+0020. Even eight hex digits with the prefix and the NUL take 11 of the 16
  // bytes.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace

std::optional<std::string> nameRefusal(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  bool first = true;
  while (!name.empty()) {
    // takeUtf8 also removes the character from the front of name, which is what ends the loop.
    const std::optional<char32_t> c = takeUtf8(name);
    if (!c) return "it is not valid UTF-8";
    // The stricter test comes first: "1a" is refused for its start, while "a1" passes.
    if (first && !isNameStartChar(*c)) return "a name cannot start with " + shown(*c);
    if (!isNameChar(*c)) return "a name cannot contain " + shown(*c);
    first = false;
  }
  return std::nullopt;
}

}  // namespace tavrin::platform::xml
