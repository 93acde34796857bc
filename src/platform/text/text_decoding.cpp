/*
 * Turns the raw bytes of a file into UTF-8. A byte-order mark decides first; without a UTF-16
 * mark, the bytes are kept if they are valid UTF-8 and otherwise converted from windows-1252.
 */
#include "platform/text/text_decoding.h"

#include <cstddef>
#include <utility>

#include "platform/text/utf8.h"
#include "platform/text/windows1252.h"

namespace tavrin::platform {
namespace {

constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

unsigned char byteAt(std::string_view text, std::size_t index) { return static_cast<unsigned char>(text[index]); }

std::string decodeWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) appendUtf8(text, windows1252CodePoint(static_cast<unsigned char>(byte)));
  return text;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  // Joins two bytes into one unit: 41 00 is 0x0041 in little-endian order. The caller must make
  // sure that index + 1 is inside the text.
  const auto unitAt = [&](std::size_t index) {
    const auto first = static_cast<char16_t>(byteAt(bytes, index));
    const auto second = static_cast<char16_t>(byteAt(bytes, index + 1));
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };

  std::string text;
  text.reserve(bytes.size());
  std::size_t index = 0;
  for (; index + 1 < bytes.size(); index += 2) {
    const char16_t unit = unitAt(index);
    // The bound of index + 3 makes sure the second unit of the pair is complete before it is read.
    if (isHigh(unit) && index + 3 < bytes.size() && isLow(unitAt(index + 2))) {
      const char16_t low = unitAt(index + 2);
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      appendUtf8(text,
                 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
      // Together with the loop's own step this passes all four bytes of the pair.
      index += 2;
    } else if (isHigh(unit) || isLow(unit)) {
      appendUtf8(text, kReplacementCharacter);
    } else {
      appendUtf8(text, unit);
    }
  }
  if (index < bytes.size()) appendUtf8(text, kReplacementCharacter);  // a cut-off last unit
  return text;
}

}  // namespace

std::string decodeFileText(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LittleEndianMark)) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with(kUtf16BigEndianMark)) return decodeUtf16(bytes.substr(2), true);
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  // Validity has to be tested before the windows-1252 fallback, which accepts every byte and would
  // turn valid UTF-8 into wrong characters.
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decodeWindows1252(bytes);
}

std::string decodeFileText(std::string&& bytes) {
  const std::string_view view = bytes;
  const bool marked = view.starts_with(kUtf16LittleEndianMark) || view.starts_with(kUtf16BigEndianMark) ||
                      view.starts_with(kUtf8ByteOrderMark);
  // The view points into bytes, so the string is moved only once the view is no longer needed.
  // Marked or invalid text goes to the other overload, which builds a new string.
  if (!marked && isValidUtf8(view)) return std::move(bytes);
  return decodeFileText(view);
}

}  // namespace tavrin::platform
