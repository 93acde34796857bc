/*
 * Checks the script block that insertJS writes around the popup arrays: the external script tag,
 * the configuration rows and the closing tag. The menu used has no folders, so the block holds no
 * arrays and can be compared whole. The tests go from the default rows to changed settings, and
 * also cover the browser gate, which is decided from the request before the response is used.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/error.h"
#include "support/menu_page.h"

namespace tavrin::output {
namespace {

using test_support::MenuPage;

// A document is still needed, because insertJS fails after the configuration rows without one.
constexpr const char* kNoFolders = "<TREE><ITEM><TITLE>Home</TITLE></ITEM></TREE>";

// Twenty rows, the blank one included, come before the final closing tag. Rows end in CR LF, and
// the icon rows are absent because no icon is set.
const std::string kDefaultBlock =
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
    "</SCRIPT>\r\n";

TEST(ScriptBlock, WritesTheDefaultBlockByteForByte) {
  MenuPage page;
  page.loadXml(kNoFolders);
  EXPECT_EQ(page.insertJS(), kDefaultBlock);
  EXPECT_EQ(page.insertJS(), kDefaultBlock) << "a second call writes it all again";
}

// The gate wants both "MSIE" and "Win" somewhere in the user agent, in either order and in exactly
// this letter case. The Mac browser lacks the second, Chrome on Windows the first.
TEST(ScriptBlock, WritesNothingForOtherBrowsers) {
  struct Case {
    const char* userAgent;
    bool written;
  };
  const Case cases[] = {
      {"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)", true},
      {"Win32 first, MSIE later", true},
      {"MSIE then Win", true},
      {"Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)", false},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120", false},
      {"Mozilla/4.0 (compatible; msie 6.0; Windows NT 5.1)", false},
      {"Mozilla/4.0 (compatible; MSIE 6.0; WINDOWS NT 5.1)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    MenuPage page(c.userAgent);
    page.loadXml(kNoFolders);
    EXPECT_EQ(!page.insertJS().empty(), c.written) << c.userAgent;
  }
}

// Quotes and backslashes reach the rows as they are, unlike the fields of the popup arrays, which
// are escaped.
TEST(ScriptBlock, WritesSettingsUnalteredInTheirRows) {
  MenuPage page;
  page.loadXml(kNoFolders);
  OutputSettings& s = page.settings;
  s.name = "m";
  // A slash is put between path and file name whatever the path ends with, so this one gives
  // "/js//TavrinPopUp.js".
  s.jsPath = "/js/";
  s.menuDirection = "it's \"raw\"";
  s.menuChildOverLap = -32768;
  s.popupChildOffset = -3;
  // A whole number held as floating point is written without a decimal part.
  s.popupLostFocusTimeout = -32768.0;
  // Just the icons that are filled get a row, with the images path in front; the left icon stays
  // empty here and has none.
  s.popupIconRight = "r.gif";
  s.popupExpandedIcon = "e.gif";
  // Any value but zero counts as true, so 5 is written as "true" and not as a number.
  s.menuShowPopupOnClick = platform::TruthValue{5};
  s.jsEventFolderOnClick = "onFolder";
  s.stylePrefix = "x\\y";
  EXPECT_EQ(page.insertJS(),
            "<SCRIPT language='javascript1.2' src='/js//TavrinPopUp.js'>\r\n"
            "</SCRIPT>\r\n"
            "<SCRIPT LANGUAGE='JavaScript1.2'>\r\n"
            "var m = new TavrinPopup_toc('m');\r\n"
            "m.MenuDirection = 'it's \"raw\"';\r\n"
            "m.MenuChildOverLap = -32768;\r\n"
            "m.MenuChildOffset = 0;\r\n"
            "m.PopupLostFocusTimeout = -32768;\r\n"
            "m.PopupChildOverLap = 0;\r\n"
            "m.PopupChildOffset = -3;\r\n"
            "m.PopupPadding = 0;\r\n"
            "m.PopupSpacing = 0;\r\n"
            "m.PopupBorder = 0;\r\n"
            "m.PopupIconRight = '/Tavrin/Popup/Images//r.gif';\r\n"
            "m.PopupExpandedIcon = '/Tavrin/Popup/Images//e.gif';\r\n"
            "m.clickStart = true;\r\n"
            "m.JsEventItemOnMouseover='';\r\n"
            "m.JsEventItemOnClick='';\r\n"
            "m.JsEventFolderOnMouseover='';\r\n"
            "m.JsEventFolderOnClick='onFolder';\r\n"
            "m.StylePrefix='x\\y';\r\n"
            "\r\n"
            "</SCRIPT>\r\n");
}

TEST(ScriptBlock, PutsTheLeftPopupIconAfterTheBorderRowAndDropsItWhenCleared) {
  MenuPage page;
  page.loadXml(kNoFolders);
  page.settings.popupIconLeft = "dot.gif";
  EXPECT_NE(page.insertJS().find("popupMenu1.PopupBorder = 0;\r\n"
                                 "popupMenu1.PopupIconLeft = '/Tavrin/Popup/Images//dot.gif';\r\n"
                                 "popupMenu1.clickStart = false;\r\n"),
            std::string::npos);
  // An emptied icon must drop its row entirely, which brings the default block back byte for byte.
  page.settings.popupIconLeft.clear();
  EXPECT_EQ(page.insertJS(), kDefaultBlock);
}

TEST(ScriptBlock, FailsWithoutHostObjects) {
  MenuPage page;
  page.loadXml(kNoFolders);
  // The user agent is read from the request, so its absence fails before the first write.
  page.request = nullptr;
  EXPECT_THROW(page.insertJS(), platform::AutomationError);
  EXPECT_EQ(page.written(), "");

  MenuPage unanswered;
  unanswered.loadXml(kNoFolders);
  unanswered.response = nullptr;
  EXPECT_THROW(unanswered.insertJS(), platform::AutomationError);

  // This browser fails the gate, so the missing response is not noticed.
  MenuPage otherBrowser("Mozilla/5.0");
  otherBrowser.response = nullptr;
  EXPECT_NO_THROW(otherBrowser.insertJS()) << "no write is attempted when the gate fails";
}

}  // namespace
}  // namespace tavrin::output
