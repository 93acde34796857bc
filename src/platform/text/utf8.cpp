/*
 * Decodes, checks and writes UTF-8. Validation runs on the same decoder that callers use, with a
 * shortcut for ASCII, so both accept exactly the same sequences.
 */
#include "platform/text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrin::platform {
namespace {

char byteOf(char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); }

}  // namespace

std::optional<char32_t> takeUtf8(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte gives the length and the top bits; smallest is the first code point that needs
    // that many bytes.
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
  // Rejects overlong forms by value: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  // The text is shortened only after every check has passed, so a failure leaves it as it was.
  text.remove_prefix(length);
  return c;
}

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    // Most text is ASCII: eight bytes with no high bit set pass at once.
    std::size_t plain = 0;
    for (std::uint64_t word; plain + sizeof word <= text.size(); plain += sizeof word) {
      // Copied because the data may not be aligned for a 64-bit read. The mask is the same in
      // every byte, so byte order does not matter.
      std::memcpy(&word, text.data() + plain, sizeof word);
      if ((word & 0x8080808080808080u) != 0) break;
    }
    text.remove_prefix(plain);
    // Takes one character, either the one that stopped the loop or one from a tail under eight
    // bytes. The test is for an empty optional, so a NUL character passes.
    if (!text.empty() && !takeUtf8(text)) return false;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacementCharacter;
  if (codePoint < 0x80) {
    out += byteOf(codePoint);
  } else if (codePoint < 0x800) {
    out += byteOf(0xC0 | (codePoint >> 6));
    out += byteOf(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // U+20AC is written as E2 82 AC: its top 4 bits, then 6, then 6.
    out += byteOf(0xE0 | (codePoint >> 12));
    out += byteOf(0x80 | ((codePoint >> 6) & 0x3F));
    out += byteOf(0x80 | (codePoint & 0x3F));
  } else {
    out += byteOf(0xF0 | (codePoint >> 18));
    out += byteOf(0x80 | ((codePoint >> 12) & 0x3F));
    out += byteOf(0x80 | ((codePoint >> 6) & 0x3F));
    out += byteOf(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace tavrin::platform
