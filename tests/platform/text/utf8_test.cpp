/*
 * Checks the UTF-8 helpers at the edges of the encoding: taking one code point off the front of a
 * view, judging a whole text, and appending a code point to a string. Taking shortens the caller's
 * view on success and leaves it unchanged on refusal. The append test reads its own output back
 * with the taking function, so the two must agree.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <ios>
#include <optional>

namespace tavrin::platform {
namespace {

TEST(Utf8, TakesOneCodePointAndRefusesAllButTheShortestWellFormedSequence) {
  struct Case {
    const char* label;
    std::string_view bytes;
    std::optional<char32_t> codePoint;
  };
  // The accepted cases sit on both sides of each change in sequence length and of the surrogate
  // gap. NUL needs an explicit length, since a view made from the plain literal would be empty.
  const Case cases[] = {
      {"ASCII", "A", U'A'},
      {"NUL", std::string_view("\0", 1), U'\0'},
      {"lowest two-byte", "\xC2\x80", 0x80},
      {"highest two-byte", "\xDF\xBF", 0x7FF},
      {"lowest three-byte", "\xE0\xA0\x80", 0x800},
      {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF},
      {"first after the surrogates", "\xEE\x80\x80", 0xE000},
      {"lowest four-byte", "\xF0\x90\x80\x80", 0x10000},
      {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF},
      {"overlong two-byte", "\xC1\xBF", std::nullopt},
      {"overlong three-byte", "\xE0\x9F\xBF", std::nullopt},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lead byte past F4", "\xF5\x80\x80\x80", std::nullopt},
      {"lone continuation byte", "\x80", std::nullopt},
      {"cut off", "\xE2\x82", std::nullopt},
      {"continuation missing", "\xE2\x41\x41", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string_view rest = c.bytes;
    EXPECT_EQ(takeUtf8(rest), c.codePoint) << c.label;
    // A refused sequence is left where it was, for the caller to report.
    EXPECT_EQ(rest.size(), c.codePoint ? 0 : c.bytes.size()) << c.label;
  }
}

TEST(Utf8, TakesOnlyTheFrontSequence) {
  std::string_view text = "\xC3\xA9t\xC3\xA9";
  // The first character takes two bytes, so the view must then start at "t".
  EXPECT_EQ(takeUtf8(text), 0xE9u);
  EXPECT_EQ(text, "t\xC3\xA9");
}

TEST(Utf8, ValidTextIsValidThroughout) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(isValidUtf8("Caf\xC3\xA9 \xF0\x9F\x98"));
  EXPECT_FALSE(isValidUtf8("\xE9t\xC3\xA9"));
  // Around runs of eight plain bytes, which are passed over as one.
  EXPECT_TRUE(isValidUtf8("12345678Caf\xC3\xA9 1234567\xF0\x9F\x98\x80" "12345678"));
  EXPECT_FALSE(isValidUtf8("12345678\xC3"));
  // The lead byte is the eighth byte of a run, so the fault spans the boundary: the "1" after it
  // is no continuation byte. The literal is split because the hexadecimal escape would otherwise
  // take in the digits that follow.
  EXPECT_FALSE(isValidUtf8("1234567\xC3" "12345678"));
  EXPECT_FALSE(isValidUtf8("12345678" "12345678\x80"));
}

TEST(Utf8, AppendWritesShortestFormsAndReplacesNonCharacters) {
  // Surrogates and values above U+10FFFF become U+FFFD, written EF BF BD, while U+FFFF is encoded
  // as it is.
  const std::pair<char32_t, std::string_view> cases[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [codePoint, expected] : cases) {
    // The "x" already in the string shows that the function appends and does not overwrite.
    std::string out = "x";
    appendUtf8(out, codePoint);
    EXPECT_EQ(out, "x" + std::string(expected)) << "U+" << std::hex << static_cast<unsigned>(codePoint);
    std::string_view written = std::string_view(out).substr(1);
    EXPECT_EQ(takeUtf8(written),
              codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ? kReplacementCharacter : codePoint);
  }
}

}  // namespace
}  // namespace tavrin::platform
