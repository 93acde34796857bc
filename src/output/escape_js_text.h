#pragma once
// Quoting of menu texts for client-script string literals.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tavrin::output {

// Appends `text` so that a client-script string literal (either quote) holding
// it yields exactly `text`, and so that nothing in it can end or swallow the
// surrounding script block: ' " \ CR LF NUL U+2028 U+2029 are escaped, "</"
// becomes "<\/" and "<!--" becomes "<\!--". Everything else is copied as is.
void appendEscapedJsText(std::string& out, std::string_view text);

// escapeJsText: the same, as a new text.
std::string escapeJsText(std::string_view text);

// No byte of a text grows to more than this many when escaped (NUL: \u0000).
inline constexpr std::size_t kMostEscapedBytesPerByte = 6;

namespace escape_detail {

using Word = std::uint64_t;

inline Word loadWord(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void storeWord(char* bytes, Word word) { std::memcpy(bytes, &word, sizeof word); }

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

}  // namespace escape_detail

// The same escaping from `next` to `end`, byte by byte; returns the end of what it wrote.
char* writeEscapedBytes(char* out, const char* next, const char* end);

// The same escaping written from `out`, which must have room for
// kMostEscapedBytesPerByte times the text's size; returns the end of what it wrote.
// Inline where the records are written: most menu texts hold no special
// byte and are copied word by word, with a last word that overlaps the one
// before, at the width of a register; a word that may hold one sends the
// rest of the text byte by byte.
inline char* writeEscapedJsText(char* out, std::string_view text) {
  using namespace escape_detail;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next = begin;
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

}  // namespace tavrin::output
