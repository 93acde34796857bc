#include "output/escape_js_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrin::output {
namespace {

// Bytes that may need an escape; '<' and 0xE2 only in some contexts.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  for (char c : {'\'', '"', '\\', '\r', '\n', '\0', '<', '\xE2'}) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

using Word = std::uint64_t;

Word loadWord(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void storeWord(char* bytes, Word word) { std::memcpy(bytes, &word, sizeof word); }

constexpr Word kEveryByte = ~Word{0} / 0xFF;  // 0x01 in every byte
constexpr Word kHighBits = kEveryByte * 0x80;

// The high bit of some byte is set where that byte of `word` is zero (at
// least one of them when any byte is: the answer for the word is exact).
constexpr Word zeroBytes(Word word) { return (word - kEveryByte) & ~word; }

// False only when no byte of `word` is special; a few plain bytes count
// too, and cost only a slower copy. Every byte from 0x80 up counts, the lead
// byte of U+2028 among them; every control byte up to CR; '"' and '\'' with
// '#' and '&' (each of them is 0x22 with bits 0x05 set or not); '<' and '\\'
// with '|' and 0x1C (0x1C with bits 0x60 set or not).
constexpr bool mayHoldSpecialByte(Word word) {
  const Word belowCarriageReturnPlusOne = (word - kEveryByte * ('\r' + 1)) & ~word;
  const Word quotes = zeroBytes((word | kEveryByte * 0x05) ^ (kEveryByte * 0x27));
  const Word angleOrBackslash = zeroBytes((word | kEveryByte * 0x60) ^ (kEveryByte * 0x7C));
  return ((word | belowCarriageReturnPlusOne | quotes | angleOrBackslash) & kHighBits) != 0;
}

// Returns the escape for the special sequence at the start of `rest` and how
// many bytes it replaces, or an empty escape when the byte is fine as it is.
std::string_view escapeAt(std::string_view rest, std::size_t& consumed) {
  consumed = 1;
  switch (rest[0]) {
    case '\'': return "\\'";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '\0': return "\\u0000";
    case '<':
      if (rest.starts_with("</")) return "<\\";
      if (rest.starts_with("<!--")) return "<\\";
      return {};
    default:  // 0xE2: the lead byte of U+2028 and U+2029 in UTF-8
      consumed = 3;
      if (rest.starts_with("\xE2\x80\xA8")) return "\\u2028";
      if (rest.starts_with("\xE2\x80\xA9")) return "\\u2029";
      consumed = 1;
      return {};
  }
}

// Byte by byte from `next`: out of line, so that the word-wide copy that
// serves nearly every text stays small.
[[gnu::noinline]] char* writeEscapedBytes(char* out, const char* next, const char* end) {
  while (next != end) {
    std::size_t consumed = 1;
    const std::string_view escape =
        kSpecialBytes[static_cast<unsigned char>(*next)]
            ? escapeAt(std::string_view(next, static_cast<std::size_t>(end - next)), consumed)
            : std::string_view();
    if (escape.empty()) {
      *out++ = *next++;
      continue;
    }
    out = std::copy(escape.begin(), escape.end(), out);
    next += consumed;
  }
  return out;
}

}  // namespace

void appendEscapedJsText(std::string& out, std::string_view text) {
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  const char* next = run;
  for (;;) {
    // Most menu texts hold no special byte: one tight scan runs through them.
    while (next != end && !kSpecialBytes[static_cast<unsigned char>(*next)]) ++next;
    if (next == end) break;
    std::size_t consumed = 0;
    const std::string_view escape = escapeAt(std::string_view(next, static_cast<std::size_t>(end - next)), consumed);
    if (escape.empty()) {
      ++next;
      continue;
    }
    out.append(run, next).append(escape);
    next += consumed;
    run = next;
  }
  out.append(run, end);
}

char* writeEscapedJsText(char* out, std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next = begin;
  // Most menu texts hold no special byte: word by word, and a last word that
  // overlaps the one before, they are copied at the width of a register.
  // A word that may hold one sends the rest of the text byte by byte.
  if (text.size() >= sizeof(Word)) {
    while (end - next >= static_cast<std::ptrdiff_t>(sizeof(Word)) && !mayHoldSpecialByte(loadWord(next))) {
      storeWord(out, loadWord(next));
      next += sizeof(Word);
      out += sizeof(Word);
    }
    if (next == end) return out;
    if (end - next < static_cast<std::ptrdiff_t>(sizeof(Word))) {
      // Nothing was escaped so far, so the last word's bytes go where a plain copy puts them.
      const Word last = loadWord(end - sizeof(Word));
      if (!mayHoldSpecialByte(last)) {
        out += end - next;
        storeWord(out - sizeof(Word), last);
        return out;
      }
    }
  }
  return writeEscapedBytes(out, next, end);
}

std::string escapeJsText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  appendEscapedJsText(escaped, text);
  return escaped;
}

}  // namespace tavrin::output
