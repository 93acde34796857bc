#include "output/escape_js_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin::output {
namespace {

struct Case {
  const char* label;
  std::string_view input;
  std::string_view expected;
};

const Case kCases[] = {
    {"empty", "", ""},
    {"plain", "Home page", "Home page"},
    {"apostrophe", "It's", "It\\'s"},
    {"double quote", "Say \"hi\"", "Say \\\"hi\\\""},
    {"backslash", "a\\b", "a\\\\b"},
    {"trailing backslash", "images\\", "images\\\\"},
    {"line breaks", "a\r\nb", "a\\r\\nb"},
    {"nul", std::string_view("a\0b", 3), "a\\u0000b"},
    {"line separator",
     "a\xE2\x80\xA8"
     "b",
     "a\\u2028b"},
    {"paragraph separator",
     "a\xE2\x80\xA9"
     "b",
     "a\\u2029b"},
    {"other E2 sequence kept", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    {"closing tag", "</SCRIPT>", "<\\/SCRIPT>"},
    {"comment opener", "<!--<script>", "<\\!--<script>"},
    {"lone angle brackets kept", "<b>a<!b</", "<b>a<!b<\\/"},
    {"multi-byte text kept", "Übersicht – 概要", "Übersicht – 概要"},
    {"bytes close to the special ones kept", "#&|\t\x1C>!-/", "#&|\t\x1C>!-/"},
};

// The text written into room of exactly the most it may need, so a write past it shows under the sanitizers.
std::string written(std::string_view text) {
  const std::unique_ptr<char[]> room(new char[text.size() * kMostEscapedBytesPerByte + 1]);
  return std::string(room.get(), writeEscapedJsText(room.get(), text));
}

TEST(EscapeJsText, QuotesWhatWouldBreakAStringLiteralOrTheScriptBlock) {
  for (const Case& c : kCases) {
    EXPECT_EQ(escapeJsText(c.input), c.expected) << c.label;
    EXPECT_EQ(written(c.input), c.expected) << c.label;
  }
}

// Plain text is copied a word at a time: every case, at every offset from
// a word boundary and with plain text of every length after it, comes out
// the same as alone.
TEST(EscapeJsText, EscapesAlikeWhereverTheSequenceFallsInALongerText) {
  for (const Case& c : kCases) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (std::size_t after = 0; after <= 17; ++after) {
        const std::string input = std::string(before, 'a') + std::string(c.input) + std::string(after, 'z');
        const std::string expected = std::string(before, 'a') + std::string(c.expected) + std::string(after, 'z');
        EXPECT_EQ(written(input), expected) << c.label << ", " << before << " before, " << after << " after";
        EXPECT_EQ(escapeJsText(input), expected) << c.label << ", " << before << " before, " << after << " after";
      }
    }
  }
}

TEST(EscapeJsText, NeedsNoMoreRoomThanItsBoundForTheLongestEscapes) {
  EXPECT_EQ(written(std::string(20, '\0')), [] {
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "\\u0000";
    return expected;
  }());
  EXPECT_EQ(written(std::string(9, '\n')), "\\n\\n\\n\\n\\n\\n\\n\\n\\n");
}

TEST(EscapeJsText, AppendsAfterExistingText) {
  std::string out = "x=";
  appendEscapedJsText(out, "'");
  EXPECT_EQ(out, "x=\\'");
}

}  // namespace
}  // namespace tavrin::output
