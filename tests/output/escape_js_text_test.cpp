#include "output/escape_js_text.h"

#include <gtest/gtest.h>

namespace tavrin::output {
namespace {

TEST(EscapeJsText, QuotesWhatWouldBreakAStringLiteralOrTheScriptBlock) {
  struct Case {
    const char* label;
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases) EXPECT_EQ(escapeJsText(c.input), c.expected) << c.label;
}

TEST(EscapeJsText, AppendsAfterExistingText) {
  std::string out = "x=";
  appendEscapedJsText(out, "'");
  EXPECT_EQ(out, "x=\\'");
}

}  // namespace
}  // namespace tavrin::output
