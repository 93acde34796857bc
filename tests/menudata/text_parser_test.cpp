/*
 * Feeds delimited menu text to parseTextData and compares the resulting tree, flattened by render,
 * with literal markup. A line of the text is a level number followed by fields that are taken by
 * position, and the level decides where the new item is nested. Cases that succeed go through
 * parse, which makes a new tree for each call. Cases that fail hold their own tree, so that what
 * was built before the error can still be inspected. The last tests pin the limits of 32767 lines
 * and 32767 fields in a line.
 */
#include "menudata/text_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/error.h"
#include "support/raised_error.h"
#include "text_test_support.h"

namespace tavrin::menudata {
namespace {

namespace errnum = platform::errnum;
using test_support::raisedBy;
using testing::kSiteMenuDocument;
using testing::render;

// The tree lives only for this call, so one case cannot see nodes of another. An error raised by
// the parser passes through here and the tree is lost, so a test that looks at the tree after an
// error has to call parseTextData itself.
std::string parse(std::string_view text, std::string_view separator = ";", const TagNames& tags = {}) {
  platform::xml::Tree tree;
  parseTextData(tree, text, separator, tags);
  return render(tree);
}

// Eight empty fields after Products put Blue in position 10, the style. Contact at level 1 follows
// Questions at level 3, so it climbs two steps back to the root.
constexpr std::string_view kSiteMenu =
    "0;Site menu\r\n"
    "1;Home;/default.asp\r\n"
    "1;Products;;;;;;;;;Blue\r\n"
    "2;Catalogue;/catalogue.asp;_blank\r\n"
    "2;Support\r\n"
    "3;Questions;/faq.asp\r\n"
    "1;Contact\r\n";

// Positions count from 0: level, title, link, target, image, three that are not read, then 8 for
// the comment, 9 for the user data and 10 for the style.
TEST(ParseTextData, BuildsTheDocumentLineByLine) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view separator;
    std::string_view expected;
  };
  // In the jump case B at level 3 nests only one step below A at level 1, and C at the same level
  // goes beside it. D at level 2 is one less than 3, so it climbs one step from A, the parent of
  // C, and lands beside A under the root. A level of 1.5 counts as 2.
  const Case cases[] = {
      {"worked example", kSiteMenu, ";", kSiteMenuDocument},
      {"single line", "1;Home;/default.asp", ";",
       "<TREE><ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM></TREE>"},
      {"one trailing CR LF adds no line", "1;Home;/default.asp\r\n", ";",
       "<TREE><ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM></TREE>"},
      {"every field by position", "1;T;H;G;I;5;6;7;C;U;S", ";",
       "<TREE><ITEM><TITLE>T</TITLE><HREF>H</HREF><TARGET>G</TARGET><IMG>I</IMG>"
       "<COMMENT>C</COMMENT><USERDATA>U</USERDATA><STYLE>S</STYLE></ITEM></TREE>"},
      {"positions 5 to 7 and 11 not read", "1;Home;;;;x;y;z;;;Blue;extra", ";",
       "<TREE><ITEM><TITLE>Home</TITLE><STYLE>Blue</STYLE></ITEM></TREE>"},
      {"second field is the title, third the link", "1;Fish;chips", ";",
       "<TREE><ITEM><TITLE>Fish</TITLE><HREF>chips</HREF></ITEM></TREE>"},
      {"spaces kept in fields", "1; Home ", ";", "<TREE><ITEM><TITLE> Home </TITLE></ITEM></TREE>"},
      {"empty link makes no link element", "1;Home;;_top", ";",
       "<TREE><ITEM><TITLE>Home</TITLE><TARGET>_top</TARGET></ITEM></TREE>"},
      {"level alone makes a folder", "1;Home\r\n2", ";", "<TREE><ITEM><TITLE>Home</TITLE><ITEM></ITEM></ITEM></TREE>"},
      {"line feeds alone stay in the fields", "1;A\n2;B\n3;C", ";",
       "<TREE><ITEM><TITLE>A\n2</TITLE><HREF>B\n3</HREF><TARGET>C</TARGET></ITEM></TREE>"},
      {"a jump of two levels nests one, climbs count from the number", "1;A\r\n3;B\r\n3;C\r\n2;D", ";",
       "<TREE><ITEM><TITLE>A</TITLE><ITEM><TITLE>B</TITLE></ITEM><ITEM><TITLE>C</TITLE></ITEM></ITEM>"
       "<ITEM><TITLE>D</TITLE></ITEM></TREE>"},
      {"level 0 first line titles the root", "0;Root\r\n1;A", ";",
       "<TREE><TITLE>Root</TITLE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"level -1 first line titles the root", "-1;Root", ";", "<TREE><TITLE>Root</TITLE></TREE>"},
      {"vertical bar", "1|Home|/a;b", "|", "<TREE><ITEM><TITLE>Home</TITLE><HREF>/a;b</HREF></ITEM></TREE>"},
      {"two vertical bars", "1||Home||/default.asp", "||",
       "<TREE><ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM></TREE>"},
      {"level with blanks around it", " 1 ;Home", ";", "<TREE><ITEM><TITLE>Home</TITLE></ITEM></TREE>"},
      {"levels with leading zeros, a sign, a fraction", "0001;A\r\n00002;B\r\n+2;C\r\n1.5;D", ";",
       "<TREE><ITEM><TITLE>A</TITLE><ITEM><TITLE>B</TITLE></ITEM><ITEM><TITLE>C</TITLE></ITEM>"
       "<ITEM><TITLE>D</TITLE></ITEM></ITEM></TREE>"},
  };
  for (const Case& c : cases) {
    // The trace names the case in failures reported within this pass of the loop.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parse(c.text, c.separator), c.expected);
  }
}

TEST(ParseTextData, NamesElementsFromTheTagSettingsOfTheLoad) {
  TagNames tags;
  tags.root = "menu";
  tags.item = "entry";
  tags.title = "label";
  tags.href = "link";
  EXPECT_EQ(parse("1;Home;/\r\n2;Sub", ";", tags),
            "<menu><entry><label>Home</label><link>/</link><entry><label>Sub</label></entry></entry></menu>");
}

// A failing line stops the load; the tree keeps everything built before it.
TEST(ParseTextData, StopsAtTheFailingLineKeepingWhatWasBuilt) {
  struct Case {
    const char* label;
    std::string_view text;
    std::uint32_t error;
    // Rendering of the tree after the error. Empty text counts as one line with an empty level,
    // and the root already stands when that line fails, so an empty TREE is expected.
    std::string_view kept;
  };
  // A line climbs by the previous level minus its own, starting at the parent of the item before
  // it. In 2;A then 1;B the item A hangs on the root, so one step up reaches the document node,
  // which takes no second root. In 3;A then 1;B the two steps end above the document node, where
  // there is no node to append to.
  const Case cases[] = {
      {"empty text", "", errnum::kTypeMismatch, "<TREE></TREE>"},
      {"two trailing CR LF", "1;A\r\n\r\n", errnum::kTypeMismatch, "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"blank line inside", "1;A\r\n\r\n1;B", errnum::kTypeMismatch, "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"empty level", "1;A\r\n;B", errnum::kTypeMismatch, "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"level no number", "1;A\r\nx;B", errnum::kTypeMismatch, "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"level above 16 bits", "1;A\r\n40000;B", errnum::kOverflow, "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"level below 16 bits", "-32769;A", errnum::kOverflow, "<TREE></TREE>"},
      {"climb to the document node, which has its root", "2;A\r\n1;B", errnum::kXmlSecondRoot,
       "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"climb past the document node, append", "3;A\r\n1;B", errnum::kObjectRequired,
       "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"climb past the document node, field", "2;A\r\n0;B", errnum::kObjectRequired,
       "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"climb a step beyond nothing", "1;A\r\n-5;B", errnum::kObjectRequired,
       "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"level 0 after an item climbs to the document node", "1;A\r\n0;Late", errnum::kXmlSecondRoot,
       "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>"},
      {"first line -2 hangs its field on the document node", "-2;A", errnum::kXmlSecondRoot, "<TREE></TREE>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared outside the lambda, so the tree outlives the raised error and can be rendered
    // afterwards.
    platform::xml::Tree tree;
    EXPECT_EQ(raisedBy([&] { parseTextData(tree, c.text, ";", {}); }).number, c.error);
    EXPECT_EQ(render(tree), c.kept);
  }
}

TEST(ParseTextData, RefusesATagThatIsNoElementName) {
  TagNames tags;
  // The blank makes this no XML name, which matters only once a link element is made. The first
  // line has no link and passes; the second fails after its title is in place, so B stays in the
  // tree.
  tags.href = "bad name";
  platform::xml::Tree tree;
  EXPECT_EQ(raisedBy([&] { parseTextData(tree, "1;A\r\n1;B;/b", ";", tags); }).number, errnum::kXmlInvalidName);
  EXPECT_EQ(render(tree), "<TREE><ITEM><TITLE>A</TITLE></ITEM><ITEM><TITLE>B</TITLE></ITEM></TREE>");
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text.append(piece);
  return text;
}

// Walks the sibling chain, so it counts direct children of any node type and nothing deeper.
std::size_t childCount(const platform::xml::Tree& tree, platform::xml::NodeId node) {
  std::size_t count = 0;
  for (auto child = tree.firstChild(node); child != platform::xml::kNoNode; child = tree.nextSibling(child)) ++count;
  return count;
}

TEST(ParseTextData, ReadsAtMost32767Lines) {
  platform::xml::Tree tree;
  parseTextData(tree, repeated("1;x\r\n", 32767), ";", {});
  // Each line adds one item under the root, so the children count the lines. The closing CR LF
  // adds no line and does not use up the limit.
  EXPECT_EQ(childCount(tree, tree.documentElement()), 32767u);

  // The lines are cut before anything is built.
  platform::xml::Tree tooLong;
  EXPECT_EQ(raisedBy([&] { parseTextData(tooLong, repeated("1;x\r\n", 32768), ";", {}); }).number, errnum::kOverflow);
  EXPECT_EQ(tooLong.documentElement(), platform::xml::kNoNode);
}

TEST(ParseTextData, ReadsAtMost32767FieldsInALine) {
  platform::xml::Tree tree;
  // The level and 32766 further fields make 32767, the most a line may have.
  parseTextData(tree, "1;A\r\n1" + repeated(";x", 32766), ";", {});
  EXPECT_EQ(childCount(tree, tree.documentElement()), 2u);

  platform::xml::Tree tooWide;
  EXPECT_EQ(raisedBy([&] { parseTextData(tooWide, "1;A\r\n1" + repeated(";x", 32767), ";", {}); }).number,
            errnum::kOverflow);
  // Fields are cut line by line: the first line is already built when the second proves too wide,
  // and no item is made for the second.
  EXPECT_EQ(render(tooWide), "<TREE><ITEM><TITLE>A</TITLE></ITEM></TREE>");
}

}  // namespace
}  // namespace tavrin::menudata
