// The writers' output for a shared, unchanged menu tree is kept and written
// again: it must be what a fresh run writes, in the same Write calls, for
// every setting, class name and tag name a page may change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/pagehost/response.h"
#include "platform/xml/document.h"
#include "support/menu_page.h"
#include "support/scratch_folder.h"

namespace tavrin::output {
namespace {

using test_support::MenuPage;

constexpr const char* kMenu =
    "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM>"
    "<ITEM><TITLE>Products</TITLE><ITEM><TITLE>Spades</TITLE><HREF>#s</HREF></ITEM></ITEM>"
    "<ITEM><NAME>Named</NAME></ITEM></TREE>";

struct Written {
  std::string text;
  std::uint64_t writes = 0;
  bool operator==(const Written&) const = default;
};

Written writeBoth(MenuPage& page) {
  const auto* response = dynamic_cast<const platform::Response*>(page.response.get());
  const std::uint64_t before = response->writeCount();
  Written written;
  written.text = page.insertJS();
  written.text += page.insertMenu();
  written.writes = response->writeCount() - before;
  return written;
}

class ReusedOutput : public ::testing::Test {
 protected:
  ReusedOutput() {
    const std::string path = site.write("menu.xml", kMenu);
    // Settled, as a deployed menu is, so that its loads share one tree.
    const timespec past[2] = {{0, UTIME_OMIT}, {1'577'836'800, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  }

  // What a page writes from the shared tree of the file, after `adjust`.
  Written fromFile(const std::function<void(MenuPage&)>& adjust) {
    MenuPage page(test_support::kInternetExplorerOnWindows, site.path().string());
    page.loadXmlFile("/menu.xml");
    adjust(page);
    return writeBoth(page);
  }
  // What a page writes from a tree of its own, which is never kept.
  static Written fresh(const std::function<void(MenuPage&)>& adjust) {
    MenuPage page;
    page.loadXml(kMenu);
    adjust(page);
    return writeBoth(page);
  }

  test_support::ScratchFolder site;
};

TEST_F(ReusedOutput, EverySettingTellsOutputsApart) {
  struct Case {
    const char* label;
    std::function<void(MenuPage&)> adjust;
  };
  const Case cases[] = {
      {"defaults", [](MenuPage&) {}},
      {"name", [](MenuPage& p) { p.settings.name = "other"; }},
      {"JsPath", [](MenuPage& p) { p.settings.jsPath = "/js"; }},
      {"ImagesPath and an icon",
       [](MenuPage& p) {
         p.settings.imagesPath = "/i";
         p.settings.popupIconLeft = "l.gif";
       }},
      {"an icon", [](MenuPage& p) { p.settings.popupIconLeft = "l.gif"; }},
      {"menu icon", [](MenuPage& p) { p.settings.menuIconRight = "r.gif"; }},
      {"direction", [](MenuPage& p) { p.settings.menuDirection = "VERTICAL"; }},
      {"show on click", [](MenuPage& p) { p.settings.menuShowPopupOnClick = platform::kTrue; }},
      {"menu padding", [](MenuPage& p) { p.settings.menuPadding = 3; }},
      {"menu border", [](MenuPage& p) { p.settings.menuBorder = 1; }},
      {"popup padding", [](MenuPage& p) { p.settings.popupPadding = 3; }},
      {"lost focus timeout", [](MenuPage& p) { p.settings.popupLostFocusTimeout = 900; }},
      {"item click handler", [](MenuPage& p) { p.settings.jsEventItemOnClick = "go()"; }},
      {"folder handler", [](MenuPage& p) { p.settings.jsEventFolderOnMouseover = "open()"; }},
      {"style prefix", [](MenuPage& p) { p.settings.stylePrefix = "x"; }},
      {"class name", [](MenuPage& p) { p.classNames.menuItem = "Entry"; }},
      {"folder class name", [](MenuPage& p) { p.classNames.menuFolder = "Folder"; }},
      {"title tag", [](MenuPage& p) { p.tags.title = "NAME"; }},
      {"href tag", [](MenuPage& p) { p.tags.href = "TITLE"; }},
  };
  // Each twice: written and kept, then written again from what was kept.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(fromFile(c.adjust), fresh(c.adjust)) << c.label << ", round " << round;
    }
  }
}

TEST_F(ReusedOutput, APageThatChangesItsDocumentGetsItsOwnOutput) {
  EXPECT_EQ(fromFile([](MenuPage&) {}), fresh([](MenuPage&) {}));
  const auto rename = [](MenuPage& p) {
    platform::xml::Tree& tree = platform::asNativeDocument(p.data.document)->treeToChange();
    const platform::xml::NodeId home = tree.firstChildElement(tree.documentElement(), "ITEM");
    tree.setText(tree.firstChildElement(home, "TITLE"), "Start");
  };
  const Written changed = fromFile(rename);
  EXPECT_NE(changed.text.find("Start"), std::string::npos);
  EXPECT_EQ(changed, fresh(rename));
  EXPECT_EQ(fromFile([](MenuPage&) {}), fresh([](MenuPage&) {}));
}

TEST_F(ReusedOutput, OtherBrowsersStillGetNothing) {
  fromFile([](MenuPage&) {});
  MenuPage page("Mozilla/5.0 (X11; Linux x86_64)", site.path().string());
  page.loadXmlFile("/menu.xml");
  EXPECT_EQ(writeBoth(page), Written{});
}

}  // namespace
}  // namespace tavrin::output
