// `tavrin-popup render` and a page that uses the component, through the built program.
#include <string>

#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// One leaf item and one folder holding a single child, the smallest tree that yields both kinds of
// bar cell and one popup array. Home has an HREF and no nested ITEM, so its click calls
// window.open, while Docs has a nested ITEM and its cell opens popup 1 instead.
constexpr const char* kMenuXml =
    "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM>"
    "<ITEM><TITLE>Docs</TITLE><ITEM><TITLE>Guide</TITLE><HREF>/guide</HREF></ITEM></ITEM></TREE>";
// The same menu in the text format: level;title;href.
constexpr const char* kMenuText = "1;Home;/\r\n1;Docs\r\n2;Guide;/guide\r\n";

// The whole of render's output for kMenuXml with every setting at its default.
constexpr const char* kRenderedXmlMenu =
    "<SCRIPT language='javascript1.2' src='/TavrinPopUp.js'>\r\n"
    "</SCRIPT>\r\n"
    "<SCRIPT LANGUAGE='JavaScript1.2'>\r\n"
    "var popupMenu1 = new TavrinPopup_toc('popupMenu1');\r\n"
    "popupMenu1.MenuDirection = 'HORIZONTAL';\r\n"
    "popupMenu1.MenuChildOverLap = 0;\r\n"
    "popupMenu1.MenuChildOffset = 0;\r\n"
    "popupMenu1.PopupLostFocusTimeout = 500;\r\n"
    "popupMenu1.PopupChildOverLap = 0;\r\n"
    "popupMenu1.PopupChildOffset = 0;\r\n"
    "popupMenu1.PopupPadding = 0;\r\n"
    "popupMenu1.PopupSpacing = 0;\r\n"
    "popupMenu1.PopupBorder = 0;\r\n"
    "popupMenu1.clickStart = false;\r\n"
    "popupMenu1.JsEventItemOnMouseover='';\r\n"
    "popupMenu1.JsEventItemOnClick='';\r\n"
    "popupMenu1.JsEventFolderOnMouseover='';\r\n"
    "popupMenu1.JsEventFolderOnClick='';\r\n"
    "popupMenu1.StylePrefix='';\r\n"
    "\r\n"
    "popupMenu1.arMenu1 = new Array "
    "(\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Guide\",\"/guide\",\"\",\"\",\"\",\"\",\"\",0)\r\n"
    "</SCRIPT>\r\n"
    "<TABLE class='Menu' cellPadding='0' cellSpacing='0' border='0' >\r\n"
    "<TR><TD id = \"\" class = \"MenuItem\" onClick = \"this.className='MenuItemClick';oTD = "
    "this.getElementsByTagName('TD');oTD(0).className = 'MenuItemIconLeftClick';oTD(1).className = "
    "'MenuItemTextClick';oTD(2).className = 'MenuItemIconRightClick'; window.open('/',''); \" onMouseOver = "
    "\"MenuItemOnMouseOverDefault(this,'','','','popupMenu1');self.status='/'; \" onMouseOut = "
    "\"this.className='MenuItem';oTD = this.getElementsByTagName('TD');oTD(0).className "
    "='MenuItemIconLeft';oTD(1).className ='MenuItemText';oTD(2).className ='MenuItemIconRight'; \"><TABLE "
    "cellSpacing=0 cellPadding=0 width=100%>\r\n"
    "<TR><TD id='area' width = \"1%\" class = \"MenuItemIconLeft\"></TD><TD id='area' width = \"98%\" class =  "
    "\"MenuItemText\">Home</TD><TD id='area' width = \"1%\" class = \"MenuItemIconRight\" halign = \"right\"valign = "
    "\"middle\"></TD></TR></TABLE></TD><TD id = \"_elMenu1popupMenu1\" class = \"MenuFolder\" onClick = "
    "\"MenuFolderOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); \" onMouseOver = "
    "\"MenuFolderOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); self.status=''; \" onMouseOut = "
    "\"MenuFolderOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); self.status=''; \"><TABLE "
    "cellSpacing=0 cellPadding=0 width=100%>\r\n"
    "<TR><TD id='area' width = \"1%\" class = \"MenuFolderIconLeft\"></TD><TD id='area' width = \"98%\" class =  "
    "\"MenuFolderText\">Docs</TD><TD id='area' width = \"1%\" class = \"MenuFolderIconRight\" halign = \"right\"valign "
    "= \"middle\"></TD></TR></TABLE></TD></TR></TABLE>\r\n";

class RenderTest : public HostProgramTest {
 protected:
  // The base set-up comes first because the writes below need site. Both sources exist before each
  // test starts, so a test writes only what it adds.
  void SetUp() override {
    HostProgramTest::SetUp();
    writeFile(site / "menu.xml", kMenuXml);
    // The text menu lies in a subfolder, so rendering it also covers a source path with a
    // directory in it.
    writeFile(site / "menus" / "menu.txt", kMenuText);
  }
};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". An empty part would be counted at each position, giving the text's length
// plus one.
std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The comparison is byte for byte, including the CRLF line ends and the uneven spacing inside the
// tags. A changed default, a reordered setting or a tidied attribute in the renderer therefore
// fails here, and kRenderedXmlMenu has to change with it.
TEST_F(RenderTest, WritesTheScriptBlockAndTheBarOfAnXmlMenu) {
  const HostRun result = run({"render", "menu.xml"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kRenderedXmlMenu);
}

// Three routes must give identical bytes: the XML source, the text source, and a page script that
// drives the component itself. The XML run is the reference, and the other two are compared with
// it whole.
TEST_F(RenderTest, GivesTheSameMenuForTheTextFormatAndForAPageUsingTheComponent) {
  // The two settings use both spellings of the option, a separate argument and one joined with
  // '='. The property name is in upper case here and in mixed case in the text run, so the
  // equality below also relies on names matching in any case.
  const HostRun xml = run({"render", "menu.xml", "--set", "name=site", "--set=MENUPADDING=3"});
  ASSERT_EQ(xml.status, 0) << xml.err;
  // Equal outputs alone would not show that the name was applied, so this pins it once: the
  // variable is site in place of the default popupMenu1.
  EXPECT_NE(xml.out.find("var site = new TavrinPopup_toc('site');"), std::string::npos);

  const HostRun text = run({"render", "menus/menu.txt", "--set", "name=site", "--set", "MenuPadding=3"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, xml.out);

  // Only tags stand between and after the script blocks, because literal text there would be
  // written to the output and break the equality. The calls use both statement forms, a bare
  // insertJS and Call with parentheses.
  writeFile(site / "default.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.name = \"site\" : menu.MenuPadding = 3\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\" %><% menu.insertJS %><% Call menu.insertMenu() %>");
  const HostRun page = run({"run", "default.asp"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out, xml.out);
}

// With -o the document goes to the file and standard output stays empty. Nothing in this test
// creates out/site, so the command has to. The links start with "./" because the script and
// stylesheet are placed in the same directory as the page.
TEST_F(RenderTest, WritesAWholePageWithTheClientFilesBesideIt) {
  const HostRun result = run({"render", "menu.xml", "--page", "-o", "out/site/index.html"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string page = readFile(site / "out/site/index.html");
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
                       "<meta name=\"description\" content=\"The menu menu.xml as a page shows it\">\r\n"
                       "<title>menu.xml</title>\r\n<link rel=\"icon\" href=\"data:,\">\r\n"
                       "<link rel=\"stylesheet\" href=\"./TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n<nav>\r\n"
                       "<SCRIPT language='javascript1.2' src='./TavrinPopUp.js'>\r\n"))
      << page;
  EXPECT_TRUE(page.ends_with("</TABLE>\r\n</nav>\r\n<main>\r\n<h1>menu.xml</h1>\r\n</main>\r\n</body>\r\n</html>\r\n"))
      << page;
  // Presence is enough here, since the next test compares the contents.
  for (const char* name : {"TavrinPopUp.js", "TavrinPopUp.css"}) {
    EXPECT_FALSE(readFile(site / "out/site" / name).empty()) << name;
  }
}

// The copies beside the page are the minified files, or with --readable-client the files as written.
TEST_F(RenderTest, CopiesTheMinifiedClientFilesUnlessToldReadable) {
  // The reference files are read from the source tree through a path fixed at build time, so that
  // tree must still be there when the test runs.
  const fs::path written = fs::path(TAVRIN_SOURCE_DIR) / "client";
  ASSERT_EQ(run({"render", "menu.xml", "--page", "-o", "minified/index.html"}).status, 0);
  const HostRun readable = run({"render", "menu.xml", "--page", "-o", "readable/index.html", "--readable-client"});
  ASSERT_EQ(readable.status, 0) << readable.err;
  for (const char* name : {"TavrinPopUp.js", "TavrinPopUp.css"}) {
    EXPECT_EQ(readFile(site / "readable" / name), readFile(written / name)) << name;
    const std::string minified = readFile(site / "minified" / name);
    EXPECT_FALSE(minified.empty()) << name;
    // Whole-number form of "smaller than nine tenths": for a file of 1000 bytes the limit is 9000,
    // so 899 bytes pass (8990) and 900 do not. An empty copy would satisfy this too, which is why
    // emptiness is checked first.
    EXPECT_LT(minified.size() * 10, readFile(written / name).size() * 9) << name << " is not minified";
  }
}

// A path set by the caller wins over the "./" that --page otherwise uses, and it applies to the
// stylesheet link as well as the script. The slash before the file name is added by the program.
TEST_F(RenderTest, KeepsAJsPathGivenWithSet) {
  const HostRun result = run({"render", "menu.xml", "--page", "-o", "index.html", "--set", "jspath=/js"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string page = readFile(site / "index.html");
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"/js/TavrinPopUp.css\">"), std::string::npos);
  EXPECT_NE(page.find("src='/js/TavrinPopUp.js'"), std::string::npos);
}

TEST_F(RenderTest, ReadsTheFormatAndSeparatorOptions) {
  // The rows of kMenuText with '|' in place of ';'. No --format is passed for this name, so the
  // run also shows that an extension like .data is read as text.
  writeFile(site / "menu.data", "1|Home|/\r\n1|Docs\r\n2|Guide|/guide\r\n");
  // An upper-case extension must still select XML. Where the file system ignores case this is the
  // same file as menu.xml, and the test holds there too because the content is equal.
  writeFile(site / "MENU.XML", kMenuXml);
  const HostRun reference = run({"render", "menu.xml"});
  EXPECT_EQ(run({"render", "menu.data", "--separator", "|"}).out, reference.out);
  EXPECT_EQ(run({"render", "MENU.XML"}).out, reference.out);
  // The extension does not say XML here, so --format has to decide.
  writeFile(site / "menu.tree", kMenuXml);
  EXPECT_EQ(run({"render", "menu.tree", "--format", "xml"}).out, reference.out);
}

// The spaces inside the expected rows are part of the match, so a different column width in the
// help breaks them.
TEST_F(RenderTest, ListsEveryPropertyWithItsDefaultInItsHelp) {
  const HostRun result = run({"render", "--help"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Usage: tavrin-popup render [OPTIONS] SOURCE"), std::string::npos);
  EXPECT_NE(result.out.find("  XMLHrefTag                 text; default \"HREF\"\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  PopupLostFocusTimeout      16-bit integer, kept as a double; default 500\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("  StylePrefix                text; default empty\n"), std::string::npos);
  // Each property row contains "; default " once, so the count catches a property missing from the
  // help. Adding or removing a write-only property means changing 36.
  EXPECT_EQ(occurrences(result.out, "; default "), 36u) << "one line per write-only property";
  EXPECT_EQ(result.out.find("insertJS "), std::string::npos) << "methods are no properties";
}

// Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed one whose
// component cannot be loaded.
TEST_F(RenderTest, RefusesUnusableCommandLines) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    const char* inErr;
  };
  // The files a.xml and b.xml are not written, so the expected messages also show that the
  // arguments are checked before a source is opened. The last case names the real menu.xml,
  // leaving the component as the only thing that can fail.
  const Case cases[] = {
      {"no source", {"render"}, 2, "tavrin-popup render: SOURCE is required"},
      {"two sources", {"render", "a.xml", "b.xml"}, 2, "unexpected argument 'b.xml'"},
      {"unknown format", {"render", "a.xml", "--format", "json"}, 2, "--format: is xml or text, not 'json'"},
      {"setting without a value", {"render", "a.xml", "--set", "name"}, 2, "--set: needs NAME=VALUE, not 'name'"},
      {"setting without a name", {"render", "a.xml", "--set", "=x"}, 2, "--set: needs NAME=VALUE, not '=x'"},
      {"missing component", {"render", "menu.xml", "--component", "none.so"}, 1, "could not be loaded"},
  };
  // Non-fatal checks let the remaining cases run after a mismatch, and the label tells which one
  // failed.
  for (const Case& c : cases) {
    const HostRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_NE(result.err.find(c.inErr), std::string::npos) << c.label << ": " << result.err;
  }
}

}  // namespace
}  // namespace tavrin::host::testing
