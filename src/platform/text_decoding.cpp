/*
 * Turns a file's bytes into UTF-8 text, with its own table-free check of UTF-8 sequences. UTF-16
 * is recognised only by its byte-order mark. Everything else is tested as UTF-8, and a single
 * malformed sequence makes the whole text be read as windows-1252.
 */
#include "platform/text_decoding.h"

#include <cstddef>
#include <cstdint>

#include "platform/windows1252.h"

namespace tavrin::platform {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

unsigned char byteAt(std::string_view text, std::size_t index) { return static_cast<unsigned char>(text[index]); }

// An index past the end is simply out of range, so a sequence cut off by the end of the text
// counts as malformed without a length check of its own.
bool inRange(std::string_view text, std::size_t index, unsigned char low, unsigned char high) {
  if (index >= text.size()) return false;
  const unsigned char byte = byteAt(text, index);
  return byte >= low && byte <= high;
}

// The length of the well-formed sequence at `index`, or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t index) {
  const unsigned char lead = byteAt(text, index);
  if (lead < 0x80) return 1;
  // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be 0x7FF, which fits in two bytes, so the second byte starts at A0.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be 0xD800, the first surrogate.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 8F BF BF would be 0xFFFF, which fits in three bytes.
    if (lead == 0xF0) low = 0x90;
    // F4 90 80 80 would be 0x110000, one above the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Only the second byte has a range that depends on the lead; the later ones take any
  // continuation byte.
  if (!inRange(text, index + 1, low, high)) return 0;
  for (std::size_t next = 2; next < length; ++next) {
    if (!inRange(text, index + next, 0x80, 0xBF)) return 0;
  }
  return length;
}

std::string decodeWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) appendUtf8(text, windows1252CodePoint(static_cast<unsigned char>(byte)));
  return text;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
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
    // The second unit is read only if both its bytes are there; a high surrogate at the very end
    // falls to the branch below.
    if (isHigh(unit) && index + 3 < bytes.size() && isLow(unitAt(index + 2))) {
      const char16_t low = unitAt(index + 2);
      // D834 DD1E gives 0x10000 + 0xD000 + 0x11E = 0x1D11E.
      appendUtf8(text,
                 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
      index += 2;
    } else if (isHigh(unit) || isLow(unit)) {
      // Only the unpaired unit is replaced. After D800 0041 the loop goes on at 0041, so the "A"
      // is kept.
      appendUtf8(text, kReplacementCharacter);
    } else {
      appendUtf8(text, unit);
    }
  }
  if (index < bytes.size()) appendUtf8(text, kReplacementCharacter);  // a cut-off last unit
  return text;
}

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  // The index always stands at the start of a sequence, and each length is at least 1 here, so the
  // loop ends.
  for (std::size_t index = 0; index < text.size();) {
    const std::size_t length = utf8SequenceLength(text, index);
    if (length == 0) return false;
    index += length;
  }
  return true;
}

}  // namespace

std::string decodeFileText(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LittleEndianMark)) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with(kUtf16BigEndianMark)) return decodeUtf16(bytes.substr(2), true);
  // The mark is dropped before the check, so it is also gone when the rest turns out not to be
  // UTF-8.
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  // Must come before the fallback, which would read the two bytes of a valid "é" as two
  // characters.
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decodeWindows1252(bytes);
}

}  // namespace tavrin::platform
