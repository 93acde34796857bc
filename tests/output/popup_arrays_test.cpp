/*
 * Checks the JavaScript array statements that insertJS writes for a menu's folders. Most tests
 * load XML into a page, run insertJS, cut the configuration rows and closing tag away and compare
 * what remains. Top-level folders are numbered among the folders alone, nested ones by their
 * position in the parent's list, and an array's entries are seven strings and a flag that is 1 for
 * a folder. The failing cases check that the invalid-XML error leaves the text written before it
 * on the page.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "foreign_document.h"
#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "support/counting_sink.h"
#include "support/menu_page.h"
#include "support/raised_error.h"

namespace tavrin::output {
namespace {

using test_support::MenuPage;
using test_support::raisedBy;

// The script block up to the blank line that ends the configuration rows.
constexpr std::size_t kConfigurationRows = 20;

// The popup-array statements of an insertJS call, without the block around them.
std::string arraysOf(const std::string& block) {
  // Each round moves start just past the next line break, so twenty rounds end behind the blank
  // row. A filled icon setting adds a row and would shift this count. The end is searched
  // backwards because row 2 already holds a closing tag for the external script.
  std::size_t start = 0;
  for (std::size_t row = 0; row < kConfigurationRows; ++row) start = block.find("\r\n", start) + 2;
  const std::size_t end = block.rfind("</SCRIPT>\r\n");
  return block.substr(start, end - start);
}

// Runs on a new page with default settings; tests that change settings or tags build their own
// page.
std::string arrays(std::string_view xml) {
  MenuPage page;
  page.loadXml(xml);
  return arraysOf(page.insertJS());
}

TEST(PopupArrays, WritesTheWorkedExampleByteForByte) {
  const std::string xml =
      "<TREE>"
      "<ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM>"
      "<ITEM><TITLE>Products</TITLE>"
      "<ITEM><TITLE>Today's offers</TITLE><HREF>/offers.asp</HREF><TARGET>_top</TARGET></ITEM>"
      "<ITEM><TITLE>Parts</TITLE><IMG>parts.gif</IMG>"
      "<ITEM><TITLE>Bolts</TITLE><HREF>/bolts.asp</HREF><STYLE>Red</STYLE></ITEM></ITEM>"
      "</ITEM>"
      "<ITEM><TITLE>Help</TITLE>"
      "<ITEM><TITLE>FAQ</TITLE><HREF>/faq.asp</HREF><COMMENT>Say \"hi\"</COMMENT><USERDATA>7</USERDATA></ITEM>"
      "</ITEM>"
      "</TREE>";
  // Home has no children, so Products gets number 1 and Help number 2. Parts is the second entry
  // below Products, hence arMenu1_2, and that nested array comes before arMenu2. Top-level arrays
  // open with nine empty strings, nested ones do not. An entry's order is title, link, image,
  // target, comment, user data, style, folder flag.
  EXPECT_EQ(arrays(xml),
            "popupMenu1.arMenu1 = new Array (\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"Today\\'s offers\",\"/offers.asp\",\"\",\"_top\",\"\",\"\",\"\",0,"
            "\"Parts\",\"\",\"parts.gif\",\"\",\"\",\"\",\"\",1)\r\n"
            "popupMenu1.arMenu1_2 = new Array (\"Bolts\",\"/bolts.asp\",\"\",\"\",\"\",\"\",\"Red\",0)\r\n"
            "popupMenu1.arMenu2 = new Array (\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"FAQ\",\"/faq.asp\",\"\",\"\",\"Say \\\"hi\\\"\",\"7\",\"\",0)\r\n");
}

// A list's entries begin at its first item child. From there on every sibling takes a position,
// even a comment or a field element, which yields a blank entry with flag 0.
TEST(PopupArrays, NumbersFoldersAndPositionsAsTheMenuBarDoes) {
  struct Case {
    const char* label;
    std::string xml;
    std::string expected;
  };
  const std::string leadIn = R"("","","","","","","","","",)";
  // Holds six empty strings; the expectations append the seventh together with the folder flag.
  const std::string empty7 = R"("","","","","","",)";
  const Case cases[] = {
      {"no item child at all", "<TREE><TITLE>x</TITLE></TREE>", ""},
      {"items without children", "<TREE><ITEM/><ITEM><TITLE>a</TITLE></ITEM></TREE>", ""},
      {"plain, folder, plain, folder", "<TREE><ITEM/><ITEM><ITEM/></ITEM><ITEM/><ITEM><ITEM/></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + empty7 + "\"\",0)\r\n" + "popupMenu1.arMenu2 = new Array (" +
           leadIn + empty7 + "\"\",0)\r\n"},
      {"first and third of a nested list are folders",
       "<TREE><ITEM><ITEM><ITEM/></ITEM><ITEM/><ITEM><ITEM><ITEM/></ITEM></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + empty7 + "\"\",1," + empty7 + "\"\",0," + empty7 + "\"\",1)\r\n" +
           "popupMenu1.arMenu1_1 = new Array (" + empty7 + "\"\",0)\r\n" + "popupMenu1.arMenu1_3 = new Array (" +
           empty7 + "\"\",1)\r\n" + "popupMenu1.arMenu1_3_1 = new Array (" + empty7 + "\"\",0)\r\n"},
      {"comment, processing instruction and field element after the first item count as entries",
       "<TREE><ITEM><ITEM><TITLE>a</TITLE></ITEM><!--note--><?pi x?><TITLE>late</TITLE></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + "\"a\",\"\",\"\",\"\",\"\",\"\",\"\",0," + empty7 + "\"\",0," +
           empty7 + "\"\",0," + empty7 + "\"\",0)\r\n"},
      {"a folder's field after its sub-items is still its own",
       "<TREE><ITEM><ITEM><ITEM/><HREF>late</HREF></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + "\"\",\"late\",\"\",\"\",\"\",\"\",\"\",1)\r\n" +
           "popupMenu1.arMenu1_1 = new Array (" + empty7 + "\"\",0," + empty7 + "\"\",0)\r\n"},
      {"nodes before the first item are not entries",
       "<TREE><ITEM><TITLE>F</TITLE><!--c--><ITEM><TITLE>a</TITLE></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + "\"a\",\"\",\"\",\"\",\"\",\"\",\"\",0)\r\n"},
      {"first of duplicate fields, empty and nested fields",
       "<TREE><ITEM><ITEM><TITLE>one</TITLE><TITLE>two</TITLE><HREF/>"
       "<COMMENT>a<b>b</b>c</COMMENT></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + "\"one\",\"\",\"\",\"\",\"abc\",\"\",\"\",0)\r\n"},
      {"other letter case is not read",
       "<TREE><ITEM><item><TITLE>x</TITLE></item><ITEM><Title>y</Title></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + empty7 + "\"\",0)\r\n"},
      {"mended escaping reaches every field",
       "<TREE><ITEM><ITEM><TITLE>a\\b</TITLE><HREF>images\\</HREF><IMG>x</IMG>"
       "<COMMENT>&lt;/SCRIPT&gt;</COMMENT><USERDATA>line&#10;two</USERDATA></ITEM></ITEM></TREE>",
       "popupMenu1.arMenu1 = new Array (" + leadIn + R"("a\\b","images\\","x","","<\/SCRIPT>","line\ntwo","",0))" +
           "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(arrays(c.xml), c.expected) << c.label;
}

TEST(PopupArrays, ReadsAForeignDocumentThroughItsNamedMembersAlike) {
  // The first menu mixes fields, a comment node, a plain item and folders; the second has no item,
  // so just the configuration block is compared.
  const std::string menus[] = {
      "<TREE><ITEM><TITLE>A</TITLE><ITEM><TITLE>It's</TITLE><HREF>/a</HREF></ITEM>"
      "<ITEM><ITEM><COMMENT>c</COMMENT></ITEM></ITEM><!--x--></ITEM><ITEM/><ITEM><ITEM/></ITEM></TREE>",
      "<ROOT><TITLE>no items</TITLE></ROOT>",
  };
  for (const std::string& xml : menus) {
    MenuPage page;
    page.loadXml(xml);
    // The native output is taken first, because the wrapped document then replaces the one the
    // page holds.
    const std::string native = page.insertJS();
    page.data.document = testing::ForeignView::wrap(page.data.document);
    EXPECT_EQ(page.insertJS(), native) << xml;
  }
}

// One element can fill several fields at once when tag settings share a
// name, or when a field is named like the item tag; the first element of a
// name wins for every field that name fills.
TEST(PopupArrays, TagSettingsThatShareANameEachTakeTheFirstElementOfIt) {
  // In the first entry, A gives title and image "x", B gives link and style "z", and the inner
  // ITEM gives the comment "y". The later x2 and z2 are ignored as fields, but z2's element
  // follows an item and so still becomes a blank entry of arMenu1_1, as b2's does in arMenu1.
  const std::string xml =
      "<TREE><ITEM><ITEM><A>x</A><B>z</B><A>x2</A><ITEM><B>y</B></ITEM><B>z2</B></ITEM><B>b2</B></ITEM></TREE>";
  MenuPage page;
  page.tags.title = page.tags.img = "A";
  page.tags.href = page.tags.style = "B";
  page.tags.comment = "ITEM";
  // An empty tag name matches no element, so the sixth field stays blank.
  page.tags.userData = "";
  page.loadXml(xml);
  const std::string native = arraysOf(page.insertJS());
  EXPECT_EQ(native, R"(popupMenu1.arMenu1 = new Array ("","","","","","","","","","x","z","x","","y","","z",1,)"
                    R"("","","","","","","",0))"
                    "\r\n"
                    R"(popupMenu1.arMenu1_1 = new Array ("","y","","","","","y",0,"","","","","","","",0))"
                    "\r\n");
  page.data.document = testing::ForeignView::wrap(page.data.document);
  EXPECT_EQ(arraysOf(page.insertJS()), native);
}

TEST(PopupArrays, AnObjectThatIsNoDocumentIsErrorThree) {
  MenuPage page;
  // The request is a valid object but has no document to read, and must give the same error as bad
  // XML.
  page.data.document = page.request;
  EXPECT_EQ(raisedBy([&] { page.insertJS(); }).number, menudata::kErrorInvalidXml);
}

TEST(PopupArrays, WritesTheLeadInForTopLevelArraysOnlyWhateverTheName) {
  MenuPage page;
  // The underscore matters: nested array names contain one too, so the level cannot be told from
  // the finished name. The top-level array has 9 + 7 = 16 strings before its flag, the nested one
  // 7.
  page.settings.name = "my_menu";
  page.loadXml("<TREE><ITEM><ITEM><ITEM/></ITEM></ITEM></TREE>");
  EXPECT_EQ(arraysOf(page.insertJS()),
            R"(my_menu.arMenu1 = new Array ("","","","","","","","","","","","","","","","",1))"
            "\r\n"
            R"(my_menu.arMenu1_1 = new Array ("","","","","","","",0))"
            "\r\n");
}

TEST(PopupArrays, WritesEachStatementAsOneWriteAndAgainOnEveryCall) {
  MenuPage page;
  page.loadXml("<TREE><ITEM><ITEM/></ITEM><ITEM><ITEM/></ITEM></TREE>");
  const std::string first = page.insertJS();
  EXPECT_EQ(page.insertJS(), first);
  // The space after the name keeps a longer name such as arMenu1_1 from matching.
  EXPECT_NE(first.find("popupMenu1.arMenu1 "), std::string::npos);
}

// The configuration rows go out before the document is read, so they remain on the page when
// reading it fails.
TEST(PopupArrays, ReportsEveryFailureAsErrorThreeKeepingWhatWasWritten) {
  struct Case {
    const char* label;
    bool load;
    std::string xml;
  };
  const Case cases[] = {
      {"no document loaded", false, ""},
      {"document without root after a failed load", true, "<TREE>"},
  };
  for (const Case& c : cases) {
    MenuPage page;
    // A failed load raises its own error first; the same page is then used for output all the
    // same.
    if (c.load) {
      EXPECT_EQ(raisedBy([&] { page.loadXml(c.xml); }).number, menudata::kErrorInvalidXml) << c.label;
    }
    const test_support::RaisedError raised = test_support::raisedBy([&] { page.insertJS(); });
    EXPECT_EQ(raised.source, "Tavrin.TavrinPopup") << c.label;
    EXPECT_EQ(raised.number, 0x80040003u) << c.label;
    EXPECT_EQ(raised.description, "Invalid XML source (Error 3)  ") << c.label;
    // The configuration rows stay; the closing tag is not written.
    EXPECT_TRUE(page.written().ends_with("popupMenu1.StylePrefix='';\r\n\r\n")) << c.label;
  }
}

TEST(PopupArrays, OverflowOfAPositionIsErrorThreeAfterTheEarlierStatements) {
  // A nested list of 32,767 nodes overflows its position counter once its
  // last node is done; the folder at the last position still gets its array.
  std::string xml = "<TREE><ITEM>";
  // Counting from 1 adds 32,766 plain items, which puts the folder appended below at position
  // 32,767, the largest 16-bit signed value.
  for (int i = 1; i < 32767; ++i) xml += "<ITEM/>";
  xml += "<ITEM><ITEM/></ITEM></ITEM></TREE>";
  MenuPage page;
  page.loadXml(xml);
  EXPECT_EQ(raisedBy([&] { page.insertJS(); }).number, menudata::kErrorInvalidXml);
  EXPECT_TRUE(
      page.written().ends_with("popupMenu1.arMenu1_32767 = new Array (\"\",\"\",\"\",\"\",\"\",\"\",\"\",0)\r\n"));
}

TEST(PopupArrays, OverflowOfTheFolderCountIsErrorThree) {
  std::string xml = "<TREE>";
  // One folder more than a 16-bit signed number can count. The error comes before the statement of
  // folder 32,768 is written, while number 32,767 is still complete.
  for (int i = 0; i < 32768; ++i) xml += "<ITEM><ITEM/></ITEM>";
  xml += "</TREE>";
  MenuPage page;
  page.loadXml(xml);
  EXPECT_EQ(raisedBy([&] { page.insertJS(); }).number, menudata::kErrorInvalidXml);
  EXPECT_NE(page.written().find("popupMenu1.arMenu32767 = "), std::string::npos);
  EXPECT_EQ(page.written().find("popupMenu1.arMenu32768"), std::string::npos);
}

// A deep chain writes quadratic text: the sink counts it without keeping it.
TEST(PopupArrays, WritesAChainTenThousandDeepOnASmallStack) {
  constexpr int kDepth = 10'000;
  std::string xml = "<TREE>";
  // The loop runs kDepth + 1 times: the innermost item has no child, which leaves exactly 10,000
  // folders and as many statements.
  for (int i = 0; i <= kDepth; ++i) xml += "<ITEM>";
  for (int i = 0; i <= kDepth; ++i) xml += "</ITEM>";
  xml += "</TREE>";

  struct Job {
    std::string xml;
    test_support::CountingSink sink;
    std::string failure;
  } job{xml, {}, {}};
  // Without captures the lambda converts to the plain function pointer pthread_create takes.
  // Exceptions are caught inside, since one leaving the thread would end the whole test program.
  const auto run = [](void* argument) -> void* {
    auto& work = *static_cast<Job*>(argument);
    try {
      test_support::MenuPage page;
      // Sends the output to the counting sink instead of the page's own text.
      page.response = std::make_shared<platform::Response>(work.sink);
      page.loadXml(work.xml);
      insertJS(page.context());
    } catch (const std::exception& error) {
      work.failure = error.what();
    }
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 256 KiB over 10,000 levels is about 26 bytes each, too little for one call per level. Loading,
  // writing and releasing the tree therefore all have to manage without recursing by depth.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  // A failure must stop the test here, as there would be no thread to join.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
  // The job lives on this stack and its results are read below, so the thread has to be finished
  // first.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  EXPECT_EQ(job.failure, "");
  // 20 configuration rows, one statement per folder, the closing tag.
  EXPECT_EQ(job.sink.writes, 20u + kDepth + 1u);
  EXPECT_EQ(job.sink.lastHead, "</SCRIPT>\r\n");
  // Each level adds "_1" to the array name, which alone sums to 10,000 * 9,999 = 99,990,000 bytes;
  // the fixed text of the statements lifts the total above 100,000,000.
  EXPECT_GT(job.sink.bytes, std::size_t{kDepth} * kDepth);
}

}  // namespace
}  // namespace tavrin::output
