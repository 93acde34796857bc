/*
 * Checks the two text cutters: cutToken takes one piece off the front of a view and leaves the
 * rest in it, and splitText turns a whole text into a list of pieces. Spaces and empty pieces are
 * kept, but a separator at the very end closes the last piece instead of opening another.
 */
#include "menudata/text_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::menudata {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(CutToken, ShortensTheTextInPlace) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view separator;
    std::string_view piece;
    std::string_view rest;
  };
  // An empty rest does not tell whether a separator was found: abc and a; both leave nothing
  // behind.
  const Case cases[] = {
      {"separator inside", "a;b;c", ";", "a", "b;c"},
      {"separator first", ";a", ";", "", "a"},
      {"separator last", "a;", ";", "a", ""},
      {"no separator", "abc", ";", "abc", ""},
      {"empty text", "", ";", "", ""},
      {"long separator skipped whole", "1||Home", "||", "1", "Home"},
      {"long separator after a part of it", "a|b||c", "||", "a|b", "c"},
      {"part of a long separator at the end", "ab|", "||", "ab|", ""},
      {"separator longer than the text", "a", "abc", "a", ""},
      {"case counts", "aXbxc", "x", "aXb", "c"},
      {"empty separator found nowhere", "a;b", "", "a;b", ""},
  };
  for (const Case& c : cases) {
    // A second view, because cutToken changes its argument and c.text is still needed for the
    // checks below.
    std::string_view text = c.text;
    EXPECT_EQ(cutToken(text, c.separator), c.piece) << c.label;
    EXPECT_EQ(text, c.rest) << c.label;
    // The rest is a view into the same text, not a copy.
    EXPECT_TRUE(text.empty() || text.data() + text.size() == c.text.data() + c.text.size()) << c.label;
  }
}

TEST(SplitText, GivesAtLeastOnePieceAndNoEmptyLastOne) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view separator;
    Pieces expected;
  };
  // Matches are taken from the left, so a|||b cut at || gives a and |b.
  const Case cases[] = {
      {"empty text", "", ";", {""}},
      {"empty piece between", "a;;b", ";", {"a", "", "b"}},
      {"leading separator", ";a", ";", {"", "a"}},
      {"trailing separator", "a;", ";", {"a"}},
      {"two trailing separators", "a;;", ";", {"a", ""}},
      {"spaces kept", " a ; b ", ";", {" a ", " b "}},
      {"lines at CR LF", "1;A\r\n2;B\r\n", "\r\n", {"1;A", "2;B"}},
      {"two trailing CR LF", "1;A\r\n\r\n", "\r\n", {"1;A", ""}},
      {"LF alone is no break", "1;A\n2;B", "\r\n", {"1;A\n2;B"}},
      {"CR alone is no break", "1;A\r2;B", "\r\n", {"1;A\r2;B"}},
      {"two-character separator", "1||Home||/default.asp", "||", {"1", "Home", "/default.asp"}},
      {"odd run of a two-character separator", "a|||b", "||", {"a", "|b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitText(c.text, c.separator), c.expected) << c.label;
}

TEST(SplitText, AllowsAtMost32767Pieces) {
  // The x after the last separator counts: without it the trailing separator would add no piece
  // and the list would be one short of the limit.
  const std::string most(kMaxSplitPieces - 1, ';');
  EXPECT_EQ(splitText(most + "x", ";").size(), kMaxSplitPieces);
  EXPECT_EQ(test_support::raisedBy([&] { splitText(most + ";x", ";"); }).number, platform::errnum::kOverflow);
}

}  // namespace
}  // namespace tavrin::menudata
