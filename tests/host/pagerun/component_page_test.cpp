// Pages that use the component through the host, created by its program identifier.
#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// Popups are numbered by folder, not by position: Home is a leaf and takes no number, so Shop is
// popup 1 and Help popup 2. Tools is a folder inside Shop, which adds a nested array for Rakes.
constexpr std::string_view kMenu =
    "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM>"
    "<ITEM><TITLE>Shop</TITLE><ITEM><TITLE>Tools</TITLE><ITEM><TITLE>Rakes</TITLE></ITEM></ITEM></ITEM>"
    "<ITEM><TITLE>Help</TITLE><ITEM><TITLE>FAQ</TITLE></ITEM></ITEM></TREE>";

// Advances by one character after each match, so overlapping matches would be counted separately.
std::size_t count(const std::string& text, std::string_view what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

TEST_F(HostProgramTest, AMenuFromAnXmlFileGivesTheScriptBlockAndAMatchingBar) {
  writeFile(site / "menus" / "main.xml", kMenu);
  // The literal '|' between the two calls marks where the script block ends and the bar begins.
  // The checks below cut the output at the first one.
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.loadDataFromXMLFile \"/menus/main.xml\" %>"
            "<% menu.insertJS %>|<% menu.insertMenu %>");
  const HostRun result = run({"run", "page.asp"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string block = result.out.substr(0, result.out.find('|'));
  EXPECT_TRUE(block.starts_with("<SCRIPT language='javascript1.2' src='/TavrinPopUp.js'>\r\n</SCRIPT>\r\n"));
  // Tools is entry 1 of arMenu1 and has a child, so its last value is 1 and its child array is
  // arMenu1_1. Rakes and FAQ have none and end in 0. A top-level array holds 17 values, nine of
  // them blanks before the title, while the nested one starts with its title and holds 8.
  EXPECT_TRUE(
      block.ends_with("popupMenu1.StylePrefix='';\r\n\r\n"
                      "popupMenu1.arMenu1 = new Array "
                      "(\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Tools\",\"\",\"\",\"\",\"\",\"\",\"\",1)\r\n"
                      "popupMenu1.arMenu1_1 = new Array (\"Rakes\",\"\",\"\",\"\",\"\",\"\",\"\",0)\r\n"
                      "popupMenu1.arMenu2 = new Array "
                      "(\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"FAQ\",\"\",\"\",\"\",\"\",\"\",\"\",0)\r\n"
                      "</SCRIPT>\r\n"))
      << block;
  // The bar opens popup k of folder cell k, and the arrays above are numbered alike.
  const std::string bar = result.out.substr(result.out.find('|') + 1);
  EXPECT_EQ(count(bar, "<TD id = \"_elMenu1popupMenu1\""), 1u);
  EXPECT_EQ(count(bar, "<TD id = \"_elMenu2popupMenu1\""), 1u);
  // Each folder cell passes its popup's name to three handlers, onClick, onMouseOver and
  // onMouseOut, hence 3. The cell's own id is spelled the other way round, so it does not add to
  // the count.
  EXPECT_EQ(count(bar, "'popupMenu1_elMenu1'"), 3u);
  EXPECT_EQ(count(bar, "'popupMenu1_elMenu2'"), 3u);
}

// The settings are written before the menu is needed, so they are already in the output when the
// error stops the page. The word "after" must not appear.
TEST_F(HostProgramTest, WithoutAMenuTheBlockStopsAtErrorThree) {
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\") %>\r\n"
            "<% menu.insertJS %>after");
  // The address given with --url is the one shown in the error's location. The line is 2 because
  // insertJS stands on the page's second line.
  const HostRun result = run({"run", "page.asp", "--url", "/shop/page.asp"});
  EXPECT_TRUE(result.out.ends_with("popupMenu1.StylePrefix='';\r\n\r\n")) << result.out;
  EXPECT_EQ(result.err,
            "Tavrin.TavrinPopup error '80040003'\nInvalid XML source (Error 3)  \n/shop/page.asp, line 2\n"
            "tavrin-popup run: no menu loaded\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(HostProgramTest, ADocumentThePageLoadedItselfIsAdopted) {
  // The menu is pasted into a script string literal, which works only while kMenu contains no
  // double quote. The result of loadXML is printed last, so the closing True also shows that the
  // page ran to its end.
  writeFile(site / "page.asp",
            "<%\r\n"
            "Set doc = Server.CreateObject(\"Microsoft.XMLDOM\")\r\n"
            "ok = doc.loadXML(\"" +
                std::string(kMenu) +
                "\")\r\n"
                "Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
                "menu.loadDataFromXMLObject doc\r\n"
                "menu.insertJS\r\n"
                "menu.insertMenu\r\n"
                "%><%= ok %>");
  const HostRun result = run({"run", "page.asp"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("popupMenu1.arMenu1_1 = new Array (\"Rakes\""), std::string::npos);
  EXPECT_NE(result.out.find("<TD id = \"_elMenu2popupMenu1\""), std::string::npos);
  EXPECT_TRUE(result.out.ends_with("</TABLE>\r\nTrue"));
}

// The same page.asp is rewritten for three runs: one left without a request, one bound again, and
// one with a refused value.
TEST_F(HostProgramTest, SetsPropertiesInAnyCaseBindsUnbindsAndKeepsRefusedSettings) {
  writeFile(site / "menu.xml", kMenu);
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\"\r\n"
            "Set back = menu.m_Response\r\n"
            "back.Write \"[written through m_Response]\"\r\n"
            "menu.OnEndPage\r\n"
            "Set menu.m_Response = Response\r\n"
            "%><% menu.insertJS %>");
  const HostRun unbound = run({"run", "page.asp"});
  EXPECT_TRUE(unbound.out.starts_with("[written through m_Response]")) << unbound.out;
  // After OnEndPage the request is gone, so the gate cannot be read.
  EXPECT_EQ(unbound.err, "Automation runtime error '800a01a8'\nObject required\n/page.asp, line 7\n");

  // OnStartPage binds the component again after OnEndPage, and the settings and the loaded menu
  // survive both calls. The values test conversion: the string "7" becomes 7, -1 is kept, and 3
  // counts as true. The last assignment exceeds the 16-bit maximum of 32767, and it comes after
  // insertJS so that the block is already written.
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "MENU.NAME = \"m\"\r\n"
            "menu.popuppadding = \"7\"\r\n"
            "menu.PopupLostFocusTimeout = -1\r\n"
            "menu.MenuShowPopupOnClick = 3\r\n"
            "menu.stylePREFIX = \"x\"\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\"\r\n"
            "menu.OnEndPage\r\n"
            "menu.OnStartPage ScriptingContext\r\n"
            "%><% menu.insertJS %><% menu.PopupPadding = 40000 %>");
  const HostRun bound = run({"run", "page.asp"});
  for (const char* row : {"var m = new TavrinPopup_toc('m');", "m.PopupPadding = 7;", "m.PopupLostFocusTimeout = -1;",
                          "m.clickStart = true;", "m.StylePrefix='x';", "m.arMenu2 = "}) {
    EXPECT_NE(bound.out.find(row), std::string::npos) << row;
  }
  EXPECT_EQ(bound.err,
            "Automation runtime error '800a0006'\nOverflow\n/page.asp, line 10\n"
            "tavrin-popup run: PopupPadding takes a 16-bit integer, which 40000 is not\n");

  // Text that is no number is a type mismatch, reported under a different number than the overflow
  // above.
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\"\r\n"
            "%><% menu.MenuBorder = \"wide\" %>");
  const HostRun refused = run({"run", "page.asp"});
  EXPECT_EQ(refused.err,
            "Automation runtime error '800a000d'\nType mismatch\n/page.asp, line 3\n"
            "tavrin-popup run: MenuBorder takes a 16-bit integer, which \"wide\" is not\n");
}

}  // namespace
}  // namespace tavrin::host::testing
