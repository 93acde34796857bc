// Escape and Unescape: the %XX and %uXXXX form of text, over UTF-16 code units as the language counts them.
#include <cstdint>
#include <optional>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "platform/text/utf8.h"

namespace tavrin::host::builtins {
namespace {

// Writes text in the escaped form and reads it back. Escape decodes UTF-8 one character at a time,
// keeps the characters this test accepts and writes the others as one or two UTF-16 units.
// Unescape walks the bytes, turns each valid escape back into a unit and holds a first surrogate
// half until the next step shows whether its second half follows. Null gives Null in both.
bool passesUnescaped(char32_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
         code == '@' || code == '*' || code == '_' || code == '+' || code == '-' || code == '.' || code == '/';
}

// Writes the highest digit first and keeps leading zeros, so 10 in two digits is 0A.
void appendHex(std::string& text, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(value >> shift) & 0xF];
}

// One character that is not a hex digit fails the whole text. The callers pass two or four digits,
// so the value cannot overflow.
std::optional<std::uint32_t> hexValue(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

void appendUnit(std::string& text, std::uint32_t unit) {
  if (unit < 0x100) {
    text += '%';
    appendHex(text, unit, 2);
  } else {
    text += "%u";
    appendHex(text, unit, 4);
  }
}

}  // namespace

Value escape(const BuiltinContext&, Args args) {
  if (args[0].isNull()) return args[0];
  const std::string text = platform::toText(args[0]);
  std::string escaped;
  std::string_view rest = text;
  while (!rest.empty()) {
    // Malformed UTF-8 becomes the replacement character. The loop ends because takeUtf8 removes
    // what it reads from the front of rest.
    const char32_t code = platform::takeUtf8(rest).value_or(platform::kReplacementCharacter);
    if (passesUnescaped(code)) {
      escaped += static_cast<char>(code);
    } else if (code > 0xFFFF) {
      // Splits the 20 bits above 0x10000 into two halves of ten. U+1F600 has offset 0xF600 and
      // gives %uD83D%uDE00.
      const std::uint32_t offset = static_cast<std::uint32_t>(code) - 0x10000;
      appendUnit(escaped, 0xD800 + (offset >> 10));
      appendUnit(escaped, 0xDC00 + (offset & 0x3FF));
    } else {
      appendUnit(escaped, static_cast<std::uint32_t>(code));
    }
  }
  return Value(std::move(escaped));
}

// A % that starts no valid escape stays as it is; a surrogate pair joins into one character.
Value unescape(const BuiltinContext&, Args args) {
  if (args[0].isNull()) return args[0];
  const std::string text = platform::toText(args[0]);
  std::string plain;
  std::uint32_t highHalf = 0;  // a first surrogate half waiting for its second, else 0
  // Must run before anything except a matching second half is appended, or the replacement for the
  // lone half would land in the wrong place.
  const auto flushHigh = [&] {
    if (highHalf != 0) platform::appendUtf8(plain, platform::kReplacementCharacter);
    highHalf = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::optional<std::uint32_t> unit;
    std::size_t length = 0;
    // The length test makes sure all six characters are there before four digits are read.
    if (text[i] == '%' && i + 5 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
      unit = hexValue(std::string_view(text).substr(i + 2, 4));
      length = 6;
    }
    // A failed long form falls through to here, fails again because u is no hex digit, and so
    // leaves the % as plain text.
    if (!unit && text[i] == '%' && i + 2 < text.size()) {
      unit = hexValue(std::string_view(text).substr(i + 1, 2));
      length = 3;
    }
    if (!unit) {
      flushHigh();
      // Copies a single byte. A longer UTF-8 character comes through whole over several passes,
      // since its bytes never equal %.
      plain += text[i++];
      continue;
    }
    i += length;
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      flushHigh();
      highHalf = *unit;
    } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
      if (highHalf != 0) {
        // Reverses the split in escape: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        platform::appendUtf8(plain, static_cast<char32_t>(0x10000 + ((highHalf - 0xD800) << 10) + (*unit - 0xDC00)));
        highHalf = 0;
      } else {
        platform::appendUtf8(plain, platform::kReplacementCharacter);
      }
    } else {
      flushHigh();
      platform::appendUtf8(plain, static_cast<char32_t>(*unit));
    }
  }
  // Covers text that ends while a first half is still waiting.
  flushHigh();
  return Value(std::move(plain));
}

}  // namespace tavrin::host::builtins
