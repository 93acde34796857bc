/*
 * Builds the click, mouse-over and mouse-out script texts of one menu bar entry and compares them
 * character by character with expected strings. Small factories make the records: a folder, an
 * item with a link, or a disabled item. expectHandlers applies the settings of a case, gets the
 * kind from kindOf and runs buildMenuBarHandlers. Click and mouse-over texts start with a base
 * call or class change, then take an optional hook into the page's script, then the link or status
 * part, so the order within a string is checked too.
 */
#include "output/menu_bar_handlers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavrin::output {
namespace {

// The number ends up in the id of the popup element: with the default menu name, folder 2 gives
// popupMenu1_elMenu2.
ItemRecord folder(std::int16_t number, std::string style = {}) {
  ItemRecord record;
  record.isFolder = true;
  record.folderNumber = number;
  // Has to come before the move on the next line, or it would test a moved-from string. An empty
  // style means that the record has no personal style.
  record.hasPersonalStyle = !style.empty();
  record.personalStyle = std::move(style);
  return record;
}

// The link flag is set even for an empty href. Such an item still counts as a link item, and its
// click text keeps a window.open with two empty arguments.
ItemRecord linkItem(std::string href, std::string style = {}) {
  ItemRecord record;
  record.hasLink = true;
  record.href = std::move(href);
  record.hasPersonalStyle = !style.empty();
  record.personalStyle = std::move(style);
  return record;
}

ItemRecord disabledItem(std::string style = {}) {
  ItemRecord record = linkItem({}, std::move(style));
  // This flag makes the item disabled, not the empty href: linkItem with an empty href differs
  // from this record only here and gets other texts.
  record.hasLink = false;
  return record;
}

// The three expected strings are complete handler texts. They end in a blank, which has to be
// there for a case to pass.
struct Case {
  const char* label;
  ItemRecord record;
  std::function<void(OutputSettings&)> configure;
  std::string click;
  std::string mouseOver;
  std::string mouseOut;
};

void expectHandlers(const Case& c) {
  OutputSettings settings;
  // A null configure stands for the default settings; calling an empty std::function would throw.
  if (c.configure) c.configure(settings);
  MenuBarHandlers handlers;
  // The kind is worked out from the record instead of being given by the case, so a wrong answer
  // from kindOf shows up here as wrong texts.
  buildMenuBarHandlers(c.record, kindOf(c.record), settings, FixedClassNames{}, handlers);
  EXPECT_EQ(handlers.click, c.click) << c.label;
  EXPECT_EQ(handlers.mouseOver, c.mouseOver) << c.label;
  EXPECT_EQ(handlers.mouseOut, c.mouseOut) << c.label;
}

TEST(MenuBarHandlers, FolderFamiliesFollowShowOnClickAndPersonalStyle) {
  const auto showOnClick = [](OutputSettings& s) { s.menuShowPopupOnClick = platform::kTrue; };
  // Two independent choices make up the function names. A personal style adds UserData to the name
  // and the style as last argument; show on click drops the ending Default. Blue with show on
  // click therefore gives MenuFolderUserDataOnClick, and a plain folder gives
  // MenuFolderOnClickDefault.
  const Case cases[] = {
      {"defaults", folder(2), nullptr, "MenuFolderOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); ",
       "MenuFolderOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; ",
       "MenuFolderOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; "},
      {"personal style", folder(2, "Blue"), nullptr,
       "MenuFolderUserDataOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); ",
       "MenuFolderUserDataOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); "
       "self.status=''; ",
       "MenuFolderUserDataOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); "
       "self.status=''; "},
      {"show on click", folder(2), showOnClick, "MenuFolderOnClick(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); ",
       "MenuFolderOnMouseOver(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; ",
       "MenuFolderOnMouseOut(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; "},
      {"show on click, personal style", folder(2, "Blue"), showOnClick,
       "MenuFolderUserDataOnClick(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); ",
       "MenuFolderUserDataOnMouseOver(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); self.status=''; ",
       "MenuFolderUserDataOnMouseOut(this, event, 'popupMenu1', 'popupMenu1_elMenu2', 'Blue'); self.status=''; "},
      {"any non-zero truth value counts", folder(2), [](OutputSettings& s) { s.menuShowPopupOnClick = {1}; },
       "MenuFolderOnClick(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); ",
       "MenuFolderOnMouseOver(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; ",
       "MenuFolderOnMouseOut(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; "},
      {"own name and StylePrefix", folder(7),
       [](OutputSettings& s) {
         // The name is used twice, as an argument of its own and as the start of the element id:
         // nav and nav_elMenu7. The prefix set below it leaves no trace in the folder texts.
         s.name = "nav";
         s.stylePrefix = "x";
       },
       "MenuFolderOnClickDefault(this, event, 'nav', 'nav_elMenu7'); ",
       "MenuFolderOnMouseOverDefault(this, event, 'nav', 'nav_elMenu7'); self.status=''; ",
       "MenuFolderOnMouseOutDefault(this, event, 'nav', 'nav_elMenu7'); self.status=''; "},
  };
  for (const Case& c : cases) expectHandlers(c);
}

TEST(MenuBarHandlers, FolderWithLinkOpensItAndLeavesTheStatusOnMouseOut) {
  // A link adds window.open after the popup call on click and puts the href in the status on
  // mouse-over. The mouse-out text then has no self.status part, while a folder without a link
  // sets an empty status there.
  ItemRecord record = folder(1);
  record.hasLink = true;
  record.href = "/products.asp";
  record.target = "_top";
  expectHandlers({"folder with link", record, nullptr,
                  "MenuFolderOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); "
                  "window.open('/products.asp','_top'); ",
                  "MenuFolderOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); "
                  "self.status='/products.asp'; ",
                  "MenuFolderOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1'); "});
}

TEST(MenuBarHandlers, FolderHooksCallThePageAndGateThePopup) {
  ItemRecord record = folder(2);
  record.title = "Products";
  // The two hooks are used differently. The result of onFolder is dropped, while onOver decides
  // whether popUp is called. The click text has no blank between the constructor call and
  // elm.jsEvent, the mouse-over text has one, and the comparison is exact.
  expectHandlers({"both folder hooks", record,
                  [](OutputSettings& s) {
                    s.jsEventFolderOnClick = "onFolder";
                    s.jsEventFolderOnMouseover = "onOver";
                  },
                  "MenuFolderOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); "
                  "elm=new TavrinPopup_itemInfo();elm.jsEvent='onFolder'; elm.title='Products';elm.href='';"
                  "elm.target='';elm.img='';elm.comment= '';elm.misc = '';elm.PersoStyle = '';onFolder(elm); ",
                  "MenuFolderOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); "
                  "elm=new TavrinPopup_itemInfo(); elm.jsEvent='onOver'; elm.title='Products';elm.href='';"
                  "elm.target='';elm.img='';elm.comment= '';elm.misc = '';elm.PersoStyle = '';"
                  "if (onOver(elm)) popupMenu1.popUp('popupMenu1_elMenu2',event); self.status=''; ",
                  "MenuFolderOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu2'); self.status=''; "});
}

// Mouse-out text of a link item with neither prefix nor personal style. It puts the row and its
// three cells, left icon, text and right icon, back to the classes without a state ending.
constexpr const char* kLinkOut =
    "this.className='MenuItem';oTD = this.getElementsByTagName('TD');oTD(0).className ='MenuItemIconLeft';"
    "oTD(1).className ='MenuItemText';oTD(2).className ='MenuItemIconRight'; ";
constexpr const char* kLinkClick =
    "this.className='MenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
    "'MenuItemIconLeftClick';oTD(1).className = 'MenuItemTextClick';oTD(2).className = "
    "'MenuItemIconRightClick'; ";
// A click on a disabled item sets the same classes as leaving it with the mouse, so the click does
// not change its look.
constexpr const char* kDisabledClick =
    "this.className='MenuItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className = "
    "'MenuItemIconLeftDisable';oTD(1).className ='MenuItemTextDisable';oTD(2).className "
    "='MenuItemIconRightDisable'; ";
// Differs from kDisabledClick only by the blank after the equals sign of oTD(0).className. The
// texts are compared exactly, so neither constant can replace the other.
constexpr const char* kDisabledOut =
    "this.className='MenuItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className "
    "='MenuItemIconLeftDisable';oTD(1).className ='MenuItemTextDisable';oTD(2).className "
    "='MenuItemIconRightDisable'; ";

TEST(MenuBarHandlers, ItemBaseTextsByKind) {
  const auto prefixX = [](OutputSettings& s) { s.stylePrefix = "x"; };
  // Class names are put together from a start, the part of the row and the state. The prefix x
  // gives xMenuItemClick, while the style Blue takes the place of both prefix and Menu and gives
  // BlueItemClick. A disabled item without a style keeps MenuItemDisable even when a prefix is
  // set. With a personal style its click text sets only the class of the row, but its mouse-out
  // text sets those of the three cells as well.
  const Case cases[] = {
      {"link item", linkItem("/index.asp"), nullptr,
       "this.className='MenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
       "'MenuItemIconLeftClick';oTD(1).className = 'MenuItemTextClick';oTD(2).className = 'MenuItemIconRightClick'; "
       "window.open('/index.asp',''); ",
       "MenuItemOnMouseOverDefault(this,'','','','popupMenu1');self.status='/index.asp'; ", kLinkOut},
      {"link item with StylePrefix", linkItem("/a.asp"), prefixX,
       "this.className='xMenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
       "'xMenuItemIconLeftClick';oTD(1).className = 'xMenuItemTextClick';oTD(2).className = "
       "'xMenuItemIconRightClick'; window.open('/a.asp',''); ",
       "MenuItemOnMouseOverDefault(this,'','','x','popupMenu1');self.status='/a.asp'; ",
       "this.className='xMenuItem';oTD = this.getElementsByTagName('TD');oTD(0).className ='xMenuItemIconLeft';"
       "oTD(1).className ='xMenuItemText';oTD(2).className ='xMenuItemIconRight'; "},
      {"link item with personal style ignores StylePrefix", linkItem("/a.asp", "Blue"), prefixX,
       "this.className='BlueItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className "
       "='BlueItemIconLeftClick';oTD(1).className ='BlueItemTextClick';oTD(2).className "
       "='BlueItemIconRightClick'; window.open('/a.asp',''); ",
       "MenuItemOnMouseOverDefault(this, '', 'Blue');self.status='/a.asp'; ",
       "this.className='BlueItem';oTD = this.getElementsByTagName('TD');oTD(0).className ='BlueItemIconLeft';"
       "oTD(1).className ='BlueItemText';oTD(2).className ='BlueItemIconRight'; "},
      {"link item with empty href", linkItem(""), nullptr,
       "this.className='MenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
       "'MenuItemIconLeftClick';oTD(1).className = 'MenuItemTextClick';oTD(2).className = 'MenuItemIconRightClick'; "
       "window.open('',''); ",
       "MenuItemOnMouseOverDefault(this,'','','','popupMenu1');self.status=''; ", kLinkOut},
      {"disabled item ignores StylePrefix", disabledItem(), prefixX, kDisabledClick,
       "MenuItemOnMouseOverDefault(this, 'disable');self.status=''; ", kDisabledOut},
      {"disabled item with personal style", disabledItem("Blue"), prefixX, "this.className='BlueItemDisable'; ",
       "MenuItemOnMouseOverDefault(this, 'disable', 'Blue'); self.status=''; ",
       "this.className='BlueItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className "
       "='BlueItemIconLeftDisable';oTD(1).className ='BlueItemTextDisable';oTD(2).className "
       "='BlueItemIconRightDisable'; "},
  };
  for (const Case& c : cases) expectHandlers(c);
}

// On click the hook stands between the class change and window.open, so the page's function runs
// before the link is opened, and its result is not used. A disabled item still calls the hook,
// with an empty href in the info object.
TEST(MenuBarHandlers, ItemHooksCarryTheItemInfoFields) {
  ItemRecord home = linkItem("/index.asp");
  home.title = "Home";
  ItemRecord disabled = disabledItem();
  disabled.title = "Soon";
  // The fields hold values that differ from each other, so two fields swapped in the info object
  // would show.
  ItemRecord full = linkItem("/a.asp", "Blue");
  // Both kinds of quote get a backslash in the script text, since the title is written between
  // apostrophes.
  full.title = "It's \"new\"";
  full.target = "_top";
  // The value already holds its backslash and comes out with just that one, so image text is
  // expected in a form that fits a script string.
  full.image = "a\\'b.gif";
  full.comment = "c";
  // User data reaches the page's function under the name misc, and the personal style as
  // PersoStyle.
  full.userData = "7";

  const auto onItemClick = [](OutputSettings& s) { s.jsEventItemOnClick = "onItem"; };
  const Case cases[] = {
      {"click hook on a link item", home, onItemClick,
       "this.className='MenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
       "'MenuItemIconLeftClick';oTD(1).className = 'MenuItemTextClick';oTD(2).className = 'MenuItemIconRightClick'; "
       "elm=new TavrinPopup_itemInfo(); elm.jsEvent='onItem'; elm.title='Home';elm.href='/index.asp';"
       "elm.target='';elm.img='';elm.comment= '';elm.misc = '';elm.PersoStyle = '';onItem(elm); "
       "window.open('/index.asp',''); ",
       "MenuItemOnMouseOverDefault(this,'','','','popupMenu1');self.status='/index.asp'; ", kLinkOut},
      {"click hook on a disabled item opens no window", disabled, onItemClick,
       "this.className='MenuItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className = "
       "'MenuItemIconLeftDisable';oTD(1).className ='MenuItemTextDisable';oTD(2).className "
       "='MenuItemIconRightDisable'; "
       "elm=new TavrinPopup_itemInfo(); elm.jsEvent='onItem'; elm.title='Soon';elm.href='';elm.target='';"
       "elm.img='';elm.comment= '';elm.misc = '';elm.PersoStyle = '';onItem(elm); ",
       "MenuItemOnMouseOverDefault(this, 'disable');self.status=''; ", kDisabledOut},
      {"mouse-over hook, every field filled, title escaped", full,
       [](OutputSettings& s) { s.jsEventItemOnMouseover = "onOver"; },
       "this.className='BlueItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className "
       "='BlueItemIconLeftClick';oTD(1).className ='BlueItemTextClick';oTD(2).className "
       "='BlueItemIconRightClick'; window.open('/a.asp','_top'); ",
       "MenuItemOnMouseOverDefault(this, '', 'Blue');"
       "elm=new TavrinPopup_itemInfo(); elm.jsEvent='onOver'; elm.title='It\\'s \\\"new\\\"';elm.href='/a.asp';"
       "elm.target='_top';elm.img='a\\'b.gif';elm.comment= 'c';elm.misc = '7';elm.PersoStyle = 'Blue';"
       "onOver(elm); self.status='/a.asp'; ",
       "this.className='BlueItem';oTD = this.getElementsByTagName('TD');oTD(0).className ='BlueItemIconLeft';"
       "oTD(1).className ='BlueItemText';oTD(2).className ='BlueItemIconRight'; "},
  };
  for (const Case& c : cases) expectHandlers(c);
}

TEST(MenuBarHandlers, ReusedHandlersStartAfresh) {
  OutputSettings settings;
  MenuBarHandlers handlers;
  const ItemRecord first = folder(1);
  const ItemRecord second = disabledItem();
  buildMenuBarHandlers(first, kindOf(first), settings, FixedClassNames{}, handlers);
  // Fills the object that still holds the folder's texts. If the builder appended without clearing
  // first, the folder calls would stand in front of the expected strings. The table cases cannot
  // show this, because expectHandlers makes new handlers for each of them.
  buildMenuBarHandlers(second, kindOf(second), settings, FixedClassNames{}, handlers);
  EXPECT_EQ(handlers.click, kDisabledClick);
  EXPECT_EQ(handlers.mouseOut, kDisabledOut);
}

}  // namespace
}  // namespace tavrin::output
