/*
 * Checks the HTML of a menu's top bar piece by piece: each test sets up a page, loads XML, runs
 * insertMenu and compares what reached the response with literal expectations. Most tests go
 * through a fixture whose sink records writes separately; small readers then turn the pieces back
 * into cells or into a short outline of the bar. Those readers rely on the exact order of writes,
 * so a change in how the bar splits its output shows up here even when the joined HTML is the
 * same. Tests that need the joined text or another user agent build their own page. The last test
 * swaps in a hand-made document tree to show that the bar depends on member names and not on one
 * document class.
 */
#include "output/menu_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "support/menu_page.h"
#include "support/raised_error.h"

namespace tavrin::output {
namespace {

using test_support::MenuPage;

// Keeps every Write apart, so tests see where one piece ends.
class PieceSink final : public platform::OutputSink {
 public:
  // An empty text still becomes a piece. readCell counts on that, because a cell without a title
  // takes up as many pieces as one with a title.
  void write(std::string_view text) override { pieces.emplace_back(text); }
  std::vector<std::string> pieces;
};

using test_support::raisedBy;

// A page whose response records each Write as one piece.
class MenuBarTest : public ::testing::Test {
 protected:
  // Assigned in the body because sink is declared after page and so is not yet constructed while
  // page is being initialised.
  MenuBarTest() { page.response = std::make_shared<platform::Response>(sink); }

  // The reference returned is to sink.pieces, which the next bar or insertMenu call clears and
  // refills. A test that compares two runs must copy the first result.
  const std::vector<std::string>& bar(std::string_view xml) {
    page.loadXml(xml);
    return insertMenu();
  }
  // Clearing first means that, after a call that raises, the sink holds just what this call wrote.
  // The tests that expect a failure before the first write depend on it.
  const std::vector<std::string>& insertMenu() {
    sink.pieces.clear();
    output::insertMenu(page.context());
    return sink.pieces;
  }

  MenuPage page;
  PieceSink sink;
};

// The text between the first double quote of a piece and the next one.
std::string firstQuoted(std::string_view piece) {
  // For the piece ` class = "MenuItem"` open is 9 and the next quote is at 18, so 18 - 9 - 1 = 8
  // characters are taken. Without a quote the unsigned arithmetic wraps round and the whole piece
  // comes back.
  const std::size_t open = piece.find('"');
  return std::string(piece.substr(open + 1, piece.find('"', open + 1) - open - 1));
}

// The value of a handler attribute: everything between its outer quotes.
std::string attributeValue(std::string_view piece) {
  // Searching from the end for the closing quote keeps stray inner quotes in the result, where
  // firstQuoted would cut the value short. The double quote test needs them to stay visible.
  const std::size_t open = piece.find('"');
  return std::string(piece.substr(open + 1, piece.rfind('"') - open - 1));
}

// One cell of the bar, read back from its pieces.
struct Cell {
  // An icon field is empty both when no image was written and when the image has an empty source;
  // tell these two apart by looking at the pieces themselves.
  std::string id, cellClass, onClick, onMouseOver, onMouseOut;
  std::string leftClass, leftIcon, textClass, title, rightClass, rightIcon;
};

// Expects at to stand on the id piece of a complete cell and leaves it just past that cell. A cell
// without icons takes 20 pieces, five for the outer tag and 15 for the inner table, and each icon
// adds one more.
Cell readCell(const std::vector<std::string>& pieces, std::size_t& at) {
  Cell cell;
  cell.id = firstQuoted(pieces[at++]);
  cell.cellClass = firstQuoted(pieces[at++]);
  cell.onClick = attributeValue(pieces[at++]);
  cell.onMouseOver = attributeValue(pieces[at++]);
  cell.onMouseOut = attributeValue(pieces[at++]);
  at += 3;  // inner table, row, left column
  cell.leftClass = firstQuoted(pieces[at++]);
  // The image piece is optional and directly follows the class piece, so it is tested before at
  // moves. Consuming it unconditionally would shift the fields after it by one.
  if (pieces[at].starts_with("<IMG")) cell.leftIcon = firstQuoted(pieces[at++]);
  at += 2;  // end of left column, text column
  cell.textClass = firstQuoted(pieces[at++]);
  cell.title = pieces[at++];
  at += 2;  // end of text column, right column
  cell.rightClass = firstQuoted(pieces[at++]);
  if (pieces[at].starts_with("<IMG")) cell.rightIcon = firstQuoted(pieces[at++]);
  at += 4;  // closing column, row, inner table, cell
  return cell;
}

std::vector<Cell> cellsOf(const std::vector<std::string>& pieces) {
  std::vector<Cell> cells;
  // The loop header has no increment because readCell moves at past a whole cell, while other
  // pieces are skipped one by one.
  for (std::size_t at = 0; at < pieces.size();) {
    // The spaces round the equals sign matter: the inner columns start with `<TD id='area'` and
    // must not be taken for the start of a cell.
    if (pieces[at].starts_with("<TD id = ")) {
      cells.push_back(readCell(pieces, at));
    } else {
      ++at;
    }
  }
  return cells;
}

// The pieces around the cells, each cell shown as "cell".
std::string shapeOf(const std::vector<std::string>& pieces) {
  // Yields for example `open|<TR>|cell|cell|</TR>|</TABLE>` once the caller has shortened the
  // first piece.
  std::string shape;
  for (std::size_t at = 0; at < pieces.size();) {
    if (!shape.empty()) shape += '|';
    if (pieces[at].starts_with("<TD id = ")) {
      // Called for its effect on at alone; the cell it returns is dropped.
      readCell(pieces, at);
      shape += "cell";
    } else {
      shape += pieces[at++];
    }
  }
  return shape;
}

// The three top-level entries cover the three kinds of cell: Home has an address, Products has
// child items and a style, and Contact has neither address nor children. Catalogue, Support and
// Questions lie deeper and must not show up in the bar.
const std::string kWorkedExample =
    "<TREE>"
    "<ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM>"
    "<ITEM><TITLE>Products</TITLE><STYLE>Blue</STYLE>"
    "<ITEM><TITLE>Catalogue</TITLE><HREF>/catalogue.asp</HREF><TARGET>_blank</TARGET></ITEM>"
    "<ITEM><TITLE>Support</TITLE><ITEM><TITLE>Questions</TITLE><HREF>/faq.asp</HREF></ITEM></ITEM>"
    "</ITEM>"
    "<ITEM><TITLE>Contact</TITLE></ITEM>"
    "</TREE>";

// Gives the 15 pieces that follow the onMouseOut piece of a cell without icons. The uneven
// spacing, such as the two blanks before the text class, is part of the expected output.
std::vector<std::string> innerCells(const char* left, const char* text, const char* title, const char* right) {
  return {"<TABLE cellSpacing=0 cellPadding=0 width=100%>\r\n",
          "<TR>",
          "<TD id='area' width = \"1%\"",
          std::string(" class = \"") + left + "\">",
          "</TD>",
          "<TD id='area' width = \"98%\"",
          std::string(" class =  \"") + text + "\">",
          title,
          "</TD>",
          "<TD id='area' width = \"1%\"",
          std::string(" class = \"") + right + "\" halign = \"right\"valign = \"middle\">",
          "</TD>",
          "</TR>",
          "</TABLE>",
          "</TD>"};
}

TEST_F(MenuBarTest, WritesTheWorkedExamplePieceByPiece) {
  // Home has an address, so its click opens that address and its mouse-over shows it in the status
  // line. The folder and the disabled item below clear the status instead.
  std::vector<std::string> expected = {
      "<TABLE class='Menu' cellPadding='0' cellSpacing='0' border='0' >\r\n",
      "<TR>",
      "<TD id = \"\"",
      " class = \"MenuItem\"",
      " onClick = \"this.className='MenuItemClick';oTD = this.getElementsByTagName('TD');oTD(0).className = "
      "'MenuItemIconLeftClick';oTD(1).className = 'MenuItemTextClick';oTD(2).className = "
      "'MenuItemIconRightClick'; window.open('/default.asp',''); \"",
      " onMouseOver = \"MenuItemOnMouseOverDefault(this,'','','','popupMenu1');self.status='/default.asp'; \"",
      " onMouseOut = \"this.className='MenuItem';oTD = this.getElementsByTagName('TD');oTD(0).className "
      "='MenuItemIconLeft';oTD(1).className ='MenuItemText';oTD(2).className ='MenuItemIconRight'; \">",
  };
  const auto append = [&](std::vector<std::string> more) { expected.insert(expected.end(), more.begin(), more.end()); };
  append(innerCells("MenuItemIconLeft", "MenuItemText", "Home", "MenuItemIconRight"));
  // The style goes into the cell class and is also the last argument of the UserData handlers. The
  // name parts swap places: the cell id is `_elMenu1` followed by the menu name, while the
  // handlers get the menu name followed by `_elMenu1`.
  append({"<TD id = \"_elMenu1popupMenu1\"", " class = \"BlueFolder\"",
          " onClick = \"MenuFolderUserDataOnClickDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1', 'Blue'); \"",
          " onMouseOver = \"MenuFolderUserDataOnMouseOverDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1', "
          "'Blue'); self.status=''; \"",
          " onMouseOut = \"MenuFolderUserDataOnMouseOutDefault(this, event, 'popupMenu1', 'popupMenu1_elMenu1', "
          "'Blue'); self.status=''; \">"});
  append(innerCells("MenuFolderIconLeft", "MenuFolderText", "Products", "MenuFolderIconRight"));
  // Without an address or child items the cell is disabled: its click just sets the disabled
  // classes again and opens no window.
  append({"<TD id = \"\"", " class = \"MenuItemDisable\"",
          " onClick = \"this.className='MenuItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className = "
          "'MenuItemIconLeftDisable';oTD(1).className ='MenuItemTextDisable';oTD(2).className "
          "='MenuItemIconRightDisable'; \"",
          " onMouseOver = \"MenuItemOnMouseOverDefault(this, 'disable');self.status=''; \"",
          " onMouseOut = \"this.className='MenuItemDisable';oTD = this.getElementsByTagName('TD');oTD(0).className "
          "='MenuItemIconLeftDisable';oTD(1).className ='MenuItemTextDisable';oTD(2).className "
          "='MenuItemIconRightDisable'; \">"});
  append(innerCells("MenuItemIconLeftDisable", "MenuItemTextDisable", "Contact", "MenuItemIconRightDisable"));
  append({"</TR>", "</TABLE>\r\n"});

  EXPECT_EQ(bar(kWorkedExample), expected);
  // A second call writes the same bar again, numbering the folders from 1.
  EXPECT_EQ(insertMenu(), expected);
}

TEST_F(MenuBarTest, OuterTableTakesTheNumericSettings) {
  // The negative values and both ends of the signed 16-bit range must appear as plain decimal
  // numbers, neither clamped nor replaced by a default.
  page.settings.menuPadding = -1;
  page.settings.menuSpacing = 32767;
  page.settings.menuBorder = -32768;
  EXPECT_EQ(bar("<T><ITEM/></T>").front(),
            "<TABLE class='Menu' cellPadding='-1' cellSpacing='32767' border='-32768' >\r\n");
}

// The style prefix goes on the outer class in each case. The inner classes get it too, except for
// link and disabled items with their own style: prefix x and style Blue give xBlueItem outside but
// BlueItemIconLeft inside. A folder's style changes its outer class alone.
TEST_F(MenuBarTest, ClassNamesByKindAndStylePrefix) {
  struct Case {
    const char* label;
    const char* item;
    const char* stylePrefix;
    const char* cellClass;
    const char* left;
    const char* text;
    const char* right;
  };
  // The kind follows from which child elements exist: an ITEM makes a folder, otherwise an HREF,
  // even an empty one, makes a link, and with neither the item is disabled. An empty STYLE, by
  // contrast, counts as absent.
  const Case cases[] = {
      {"folder with style", "<ITEM><STYLE>Blue</STYLE><ITEM/></ITEM>", "", "BlueFolder", "MenuFolderIconLeft",
       "MenuFolderText", "MenuFolderIconRight"},
      {"folder with style, prefix", "<ITEM><STYLE>Blue</STYLE><ITEM/></ITEM>", "x", "xBlueFolder",
       "xMenuFolderIconLeft", "xMenuFolderText", "xMenuFolderIconRight"},
      {"folder", "<ITEM><ITEM/></ITEM>", "", "MenuFolder", "MenuFolderIconLeft", "MenuFolderText",
       "MenuFolderIconRight"},
      {"folder, prefix", "<ITEM><ITEM/></ITEM>", "x", "xMenuFolder", "xMenuFolderIconLeft", "xMenuFolderText",
       "xMenuFolderIconRight"},
      {"link item with style", "<ITEM><HREF>/a</HREF><STYLE>Blue</STYLE></ITEM>", "", "BlueItem", "BlueItemIconLeft",
       "BlueItemText", "BlueItemIconRight"},
      {"link item with style, prefix outside only", "<ITEM><HREF>/a</HREF><STYLE>Blue</STYLE></ITEM>", "x", "xBlueItem",
       "BlueItemIconLeft", "BlueItemText", "BlueItemIconRight"},
      {"link item", "<ITEM><HREF>/a</HREF></ITEM>", "", "MenuItem", "MenuItemIconLeft", "MenuItemText",
       "MenuItemIconRight"},
      {"link item, prefix", "<ITEM><HREF>/a</HREF></ITEM>", "x", "xMenuItem", "xMenuItemIconLeft", "xMenuItemText",
       "xMenuItemIconRight"},
      {"empty href element is a link", "<ITEM><HREF/></ITEM>", "", "MenuItem", "MenuItemIconLeft", "MenuItemText",
       "MenuItemIconRight"},
      {"disabled item with style", "<ITEM><STYLE>Blue</STYLE></ITEM>", "", "BlueItemDisable", "BlueItemIconLeftDisable",
       "BlueItemTextDisable", "BlueItemIconRightDisable"},
      {"disabled item with style, prefix outside only", "<ITEM><STYLE>Blue</STYLE></ITEM>", "x", "xBlueItemDisable",
       "BlueItemIconLeftDisable", "BlueItemTextDisable", "BlueItemIconRightDisable"},
      {"disabled item", "<ITEM><TITLE>t</TITLE></ITEM>", "", "MenuItemDisable", "MenuItemIconLeftDisable",
       "MenuItemTextDisable", "MenuItemIconRightDisable"},
      {"disabled item, prefix", "<ITEM/>", "x", "xMenuItemDisable", "xMenuItemIconLeftDisable", "xMenuItemTextDisable",
       "xMenuItemIconRightDisable"},
      {"empty style element is no style", "<ITEM><STYLE/><HREF>/a</HREF></ITEM>", "x", "xMenuItem", "xMenuItemIconLeft",
       "xMenuItemText", "xMenuItemIconRight"},
  };
  for (const Case& c : cases) {
    page.settings.stylePrefix = c.stylePrefix;
    const std::vector<Cell> cells = cellsOf(bar(std::string("<T>") + c.item + "</T>"));
    // Stops the test on a wrong count, since the lines below index the first cell.
    ASSERT_EQ(cells.size(), 1u) << c.label;
    EXPECT_EQ(cells[0].cellClass, c.cellClass) << c.label;
    EXPECT_EQ(cells[0].leftClass, c.left) << c.label;
    EXPECT_EQ(cells[0].textClass, c.text) << c.label;
    EXPECT_EQ(cells[0].rightClass, c.right) << c.label;
  }
}

TEST_F(MenuBarTest, FoldersAreNumberedAmongTheTopLevelEntries) {
  page.settings.name = "nav";
  // The XML comment between the items gets a cell of its own, so four cells come from three ITEM
  // elements. The folder number rises at folders alone, which makes the last cell folder 2
  // although it is the fourth entry.
  const std::vector<Cell> cells =
      cellsOf(bar("<T><TITLE>before the first item: not read</TITLE>"
                  "<ITEM><ITEM/></ITEM><ITEM><HREF>/a</HREF></ITEM><!-- an entry too --><ITEM><ITEM/></ITEM></T>"));
  ASSERT_EQ(cells.size(), 4u);
  const char* ids[] = {"_elMenu1nav", "", "", "_elMenu2nav"};
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].id, ids[i]) << i;
  EXPECT_NE(cells[0].onClick.find("'nav_elMenu1'"), std::string::npos);
  EXPECT_NE(cells[3].onClick.find("'nav_elMenu2'"), std::string::npos);
  EXPECT_EQ(cells[2].cellClass, "MenuItemDisable");
}

// The script and the bar number the folders in separate passes. If the two counts drifted apart, a
// cell would open another folder's popup, so a disabled item, a comment and a link are placed
// round the folders to try both counts.
TEST(MenuBarNumbering, FolderCellsNameThePopupArraysOfTheSameFolders) {
  MenuPage page;
  page.loadXml(
      "<T><ITEM/><ITEM><TITLE>A</TITLE><ITEM><TITLE>a1</TITLE></ITEM></ITEM><!--c-->"
      "<ITEM><HREF>/x</HREF></ITEM><ITEM><TITLE>B</TITLE><ITEM><TITLE>b1</TITLE></ITEM></ITEM></T>");
  const std::string script = page.insertJS();
  const std::string bar = page.insertMenu();
  EXPECT_NE(script.find("popupMenu1.arMenu1 = new Array (\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"a1\""),
            std::string::npos);
  EXPECT_NE(script.find("popupMenu1.arMenu2 = new Array (\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"b1\""),
            std::string::npos);
  const std::size_t cellA = bar.find("<TD id = \"_elMenu1popupMenu1\"");
  const std::size_t cellB = bar.find("<TD id = \"_elMenu2popupMenu1\"");
  ASSERT_NE(cellA, std::string::npos);
  ASSERT_NE(cellB, std::string::npos);
  // The order of positions ties each handler to its cell: the handler for folder 1 comes before
  // title A, which comes before the second cell, whose handler in turn comes before title B.
  EXPECT_LT(bar.find("'popupMenu1_elMenu1'"), bar.find(">A</TD>"));
  EXPECT_LT(bar.find(">A</TD>"), cellB);
  EXPECT_LT(cellB, bar.find("'popupMenu1_elMenu2'"));
  EXPECT_LT(bar.find("'popupMenu1_elMenu2'"), bar.find(">B</TD>"));
}

TEST_F(MenuBarTest, RowTagsFollowMenuDirection) {
  struct Case {
    const char* direction;
    const char* shape;
  };
  // The direction is matched exactly, in capitals. HORIZONTAL puts the cells in one row and
  // VERTICAL gives each cell its own row, while other spellings and the empty string write no row
  // tags at all.
  const Case cases[] = {
      {"HORIZONTAL", "open|<TR>|cell|cell|</TR>|</TABLE>\r\n"},
      {"VERTICAL", "open|<TR>|cell|</TR>|<TR>|cell|</TR>|</TABLE>\r\n"},
      {"horizontal", "open|cell|cell|</TABLE>\r\n"},
      {"vertical", "open|cell|cell|</TABLE>\r\n"},
      {"", "open|cell|cell|</TABLE>\r\n"},
  };
  for (const Case& c : cases) {
    page.settings.menuDirection = c.direction;
    std::vector<std::string> pieces = bar("<T><ITEM/><ITEM><ITEM/></ITEM></T>");
    // The opening table tag is long and has its own test, so a short word stands in for it. This
    // works on a copy of the recorded pieces.
    pieces.front() = "open";
    EXPECT_EQ(shapeOf(pieces), c.shape) << '"' << c.direction << '"';
  }
}

// On the left, the item's own image is used as written, and otherwise the setting joined to the
// images path. On the right, a folder takes the expanded icon and falls back to the right icon,
// while an item ignores the expanded icon.
TEST_F(MenuBarTest, IconsFromTheItemOrTheSettings) {
  struct Case {
    const char* label;
    const char* imagesPath;
    const char* iconLeft;
    const char* iconRight;
    const char* expandedIcon;
    const char* item;
    const char* leftIcon;
    const char* rightIcon;
  };
  // A slash is put between path and icon without looking at either: a path that ends in a slash
  // gives `Images//dot.gif`, and an empty path gives `/r.gif`.
  const Case cases[] = {
      {"no icons", "/Tavrin/Popup/Images/", "", "", "", "<ITEM/>", "", ""},
      {"left icon with double slash", "/Tavrin/Popup/Images/", "dot.gif", "", "", "<ITEM/>",
       "/Tavrin/Popup/Images//dot.gif", ""},
      {"own image wins, without ImagesPath", "/img", "dot.gif", "", "", "<ITEM><IMG>pics/home.gif</IMG></ITEM>",
       "pics/home.gif", ""},
      {"own image as read, quote made safe", "/img", "", "", "", "<ITEM><IMG>a'b\"c\\d.gif</IMG></ITEM>",
       "a'b&quot;c\\d.gif", ""},
      {"right icon on an item", "/img", "", "r.gif", "e.gif", "<ITEM/>", "", "/img/r.gif"},
      {"expanded icon on a folder", "/img", "", "r.gif", "e.gif", "<ITEM><ITEM/></ITEM>", "", "/img/e.gif"},
      {"only the expanded icon: item", "/img", "", "", "e.gif", "<ITEM/>", "", ""},
      {"only the expanded icon: folder", "/img", "", "", "e.gif", "<ITEM><ITEM/></ITEM>", "", "/img/e.gif"},
      {"right icon on a folder without expanded icon", "", "", "r.gif", "", "<ITEM><ITEM/></ITEM>", "", "/r.gif"},
  };
  for (const Case& c : cases) {
    // The fixture's page is shared by the cases, so each one sets all four icon settings again and
    // nothing carries over from the case before.
    page.settings.imagesPath = c.imagesPath;
    page.settings.menuIconLeft = c.iconLeft;
    page.settings.menuIconRight = c.iconRight;
    page.settings.menuExpandedIcon = c.expandedIcon;
    const std::vector<std::string> pieces = bar(std::string("<T>") + c.item + "</T>");
    const Cell cell = cellsOf(pieces).at(0);
    EXPECT_EQ(cell.leftIcon, c.leftIcon) << c.label;
    EXPECT_EQ(cell.rightIcon, c.rightIcon) << c.label;
  }
  // An empty image element still draws an image, with an empty source.
  page.settings.menuIconLeft = "dot.gif";
  const std::vector<std::string> pieces = bar("<T><ITEM><IMG/></ITEM></T>");
  // Counts the exact piece because Cell cannot show this difference. It also proves that an empty
  // image element still takes precedence over the left icon setting.
  EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "<IMG id='area' src = \"\"></IMG>"), 1);
}

TEST_F(MenuBarTest, TitlesStayMarkupAndReachTheHooksEscaped) {
  page.settings.jsEventItemOnClick = "onItem";
  page.settings.jsEventFolderOnMouseover = "onOver";
  // The XML entities are decoded on loading, so the title holds real tags and is written to the
  // cell that way. Inside the handler's script string the apostrophe gets a backslash and `</b>`
  // becomes `<\/b>`.
  const std::vector<Cell> cells =
      cellsOf(bar("<T><ITEM><TITLE>Today's &lt;b&gt;offers&lt;/b&gt;</TITLE></ITEM>"
                  "<ITEM><TITLE>Tom's</TITLE><ITEM/></ITEM></T>"));
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].title, "Today's <b>offers</b>");
  EXPECT_NE(cells[0].onClick.find("elm.title='Today\\'s <b>offers<\\/b>';"), std::string::npos) << cells[0].onClick;
  // The item has no address, so its click runs the hook but opens no window.
  EXPECT_EQ(cells[0].onClick.find("window.open"), std::string::npos);
  EXPECT_EQ(cells[1].title, "Tom's");
  EXPECT_NE(cells[1].onMouseOver.find("elm.jsEvent='onOver'; elm.title='Tom\\'s';"), std::string::npos);
  // The popup call depends on the hook's result: a hook that returns false keeps the folder
  // closed.
  EXPECT_NE(cells[1].onMouseOver.find("if (onOver(elm)) popupMenu1.popUp('popupMenu1_elMenu1',event); "),
            std::string::npos);
}

TEST_F(MenuBarTest, DoubleQuotesInHandlersDoNotEndTheAttribute) {
  page.settings.name = "my\"menu";
  page.settings.jsEventFolderOnClick = "onFolder";
  const std::vector<std::string> pieces =
      bar("<T><ITEM><TITLE>Say \"hi\"</TITLE><HREF>/a?b=\"c\"</HREF><IMG>x\".gif</IMG><ITEM/></ITEM></T>");
  const Cell cell = cellsOf(pieces).at(0);
  // The cell id is the setting as it stands; inside the handlers every quote is an entity.
  EXPECT_EQ(pieces[2], "<TD id = \"_elMenu1my\"menu\"");
  // A quote in the item's data is escaped twice, first with a backslash for the script string and
  // then as an entity for the attribute, giving `\&quot;`. The menu name gets the entity alone. As
  // this folder also has an address, the click ends by opening it after the hook has run.
  EXPECT_EQ(cell.onClick,
            "MenuFolderOnClickDefault(this, event, 'my&quot;menu', 'my&quot;menu_elMenu1'); "
            "elm=new TavrinPopup_itemInfo();elm.jsEvent='onFolder'; elm.title='Say \\&quot;hi\\&quot;';"
            "elm.href='/a?b=\\&quot;c\\&quot;';elm.target='';elm.img='x\\&quot;.gif';elm.comment= '';"
            "elm.misc = '';elm.PersoStyle = '';onFolder(elm); window.open('/a?b=\\&quot;c\\&quot;',''); ");
  EXPECT_EQ(cell.title, "Say \"hi\"");
  EXPECT_EQ(cell.leftIcon, "x&quot;.gif");
  // Pieces 0 to 3 are the table tag, the row tag, the id and the class, so 4 to 6 are the three
  // handlers of the first cell.
  for (std::size_t handler = 4; handler <= 6; ++handler) {
    const std::string value = attributeValue(pieces[handler]);
    EXPECT_EQ(value.find('"'), std::string::npos) << pieces[handler];
  }
}

TEST(MenuBarGate, ReadsTheUserAgentFirstAndWritesOnlyForInternetExplorerOnWindows) {
  struct Case {
    const char* userAgent;
    bool writes;
  };
  // The agent must name both MSIE, in capitals, and Windows. The second case lacks Windows, the
  // third has MSIE in small letters and the fourth is another browser on Windows.
  const Case cases[] = {
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)", true},
      {"Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)", false},
      {"Mozilla/4.0 (compatible; msie 6.0; Windows NT 5.1)", false},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Gecko/20100101 Firefox/115.0", false},
      {"", false},
  };
  for (const Case& c : cases) {
    MenuPage other(c.userAgent);
    other.loadXml(kWorkedExample);
    EXPECT_EQ(!other.insertMenu().empty(), c.writes) << c.userAgent;
  }
  // Behind a closed gate even a missing document goes unnoticed.
  MenuPage closed("Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)");
  // With a matching agent the same call would raise kObjectRequired, so the empty result shows
  // that the agent is checked before the document is touched.
  EXPECT_EQ(closed.insertMenu(), "");
}

TEST_F(MenuBarTest, FailsBeforeWritingWithoutADocumentOrAPage) {
  EXPECT_EQ(raisedBy([&] { insertMenu(); }).number, platform::errnum::kObjectRequired) << "no document";
  EXPECT_TRUE(sink.pieces.empty());

  // The root element is never closed, so loading raises; that error is caught and ignored here,
  // because what counts is the state it leaves behind.
  raisedBy([&] { page.loadXml("<T><ITEM/>"); });  // leaves a document without root element
  EXPECT_EQ(raisedBy([&] { insertMenu(); }).number, platform::errnum::kObjectRequired) << "failed load";
  EXPECT_TRUE(sink.pieces.empty());

  page.loadXml(kWorkedExample);
  // The document is valid at this point, which leaves the missing request as the sole cause of the
  // error.
  page.request = nullptr;
  EXPECT_EQ(raisedBy([&] { insertMenu(); }).number, platform::errnum::kObjectRequired) << "no request";
  EXPECT_TRUE(sink.pieces.empty());
}

TEST_F(MenuBarTest, WritesNothingWithoutATopLevelItem) {
  // Element names are case-sensitive, so `item` does not count. Without an entry to show, even the
  // outer table tags are left out.
  EXPECT_TRUE(bar("<TREE><TITLE>Only a title</TITLE><item>other case</item></TREE>").empty());
  EXPECT_TRUE(bar("<TREE/>").empty());
}

TEST(MenuBarOverflow, TheFolderAfter32767RaisesOverflowAfterTheEarlierCells) {
  std::string xml = "<T>";
  // One folder more than the largest signed 16-bit number, 32767, so the error falls on the last
  // folder.
  for (int folder = 0; folder < 32768; ++folder) xml += "<ITEM><ITEM/></ITEM>";
  xml += "</T>";
  MenuPage page;
  page.loadXml(xml);
  EXPECT_EQ(raisedBy([&] { page.insertMenu(); }).number, platform::errnum::kOverflow);

  const std::string& written = page.written();
  std::size_t cells = 0;
  // Moving at one past each match lets the next search go on instead of finding the same cell
  // again. The id prefix limits the count to folder cells.
  for (std::size_t at = 0; (at = written.find("<TD id = \"_elMenu", at)) != std::string::npos; ++at) ++cells;
  EXPECT_EQ(cells, 32767u);
  EXPECT_NE(written.find("<TD id = \"_elMenu32767popupMenu1\""), std::string::npos);
  // The output stops after the last complete cell: the number overflows before the next cell's id
  // is written, and the closing tags of the outer row and table never follow.
  EXPECT_TRUE(written.ends_with("</TABLE></TD>"));
}

// A document of another kind: only the four members the bar reads, by name.
class ForeignNode final : public platform::Object {
 public:
  explicit ForeignNode(std::string name, std::string text = {}) : name_(std::move(name)), text_(std::move(text)) {}

  // Links the previous last child to the new one before storing it, so children_ and the next_
  // chain keep the same order. A node has a single next_, so it should be added to one parent
  // only. Returning the child lets calls be chained to build deeper levels.
  std::shared_ptr<ForeignNode> add(std::shared_ptr<ForeignNode> child) {
    if (!children_.empty()) children_.back()->next_ = child;
    children_.push_back(child);
    return child;
  }
  std::shared_ptr<ForeignNode> add(std::string name, std::string text = {}) {
    return add(std::make_shared<ForeignNode>(std::move(name), std::move(text)));
  }

  const platform::DispatchTable& members() const override {
    // One table serves all nodes, so the handlers hold no state and reach their node through self.
    // The downcasts hold because the class is final and hands out this table for its own objects.
    static const platform::DispatchTable table{
        {"documentElement", platform::kGet,
         [](Object& self, platform::MemberKind, platform::Args) {
           // The root is the first child added to the document node; at throws if there is none.
           return platform::Value(platform::ObjectRef(static_cast<ForeignNode&>(self).children_.at(0)));
         }},
        {"selectSingleNode", platform::kCall,
         [](Object& self, platform::MemberKind, platform::Args args) {
           const std::string name = platform::toText(args[0]);
           // Looks at direct children alone and returns the first exact match. An empty reference
           // tells the caller that the element is absent, which is how a missing HREF or STYLE
           // shows.
           for (const auto& child : static_cast<ForeignNode&>(self).children_) {
             if (child->name_ == name) return platform::Value(platform::ObjectRef(child));
           }
           return platform::Value(platform::ObjectRef());
         }},
        {"nextSibling", platform::kGet,
         [](Object& self, platform::MemberKind, platform::Args) {
           // Empty on the last child, which ends a walk along the siblings.
           return platform::Value(platform::ObjectRef(static_cast<ForeignNode&>(self).next_));
         }},
        {"Text", platform::kGet,
         [](Object& self, platform::MemberKind, platform::Args) {
           return platform::Value(static_cast<ForeignNode&>(self).text_);
         }},
    };
    return table;
  }

 private:
  std::string name_;
  std::string text_;
  std::vector<std::shared_ptr<ForeignNode>> children_;
  std::shared_ptr<ForeignNode> next_;
};

TEST_F(MenuBarTest, AForeignDocumentGivesTheSameBarAsTheNativeOne) {
  page.settings.jsEventItemOnClick = "onItem";
  page.settings.menuIconLeft = "dot.gif";
  // Copied by value, since the second insertMenu call clears the pieces that bar refers to. The
  // hook and the icon are set beforehand so that both runs use the same settings.
  const std::vector<std::string> native = bar(kWorkedExample);

  const auto document = std::make_shared<ForeignNode>("#document");
  const auto root = document->add("TREE");
  const auto home = root->add("ITEM");
  home->add("TITLE", "Home");
  home->add("HREF", "/default.asp");
  const auto products = root->add("ITEM");
  products->add("TITLE", "Products");
  products->add("STYLE", "Blue");
  // Catalogue's address and Support's children are left out of this tree. The bar does not read
  // below the top level except to see that a folder has an item, so the result must still match.
  const auto catalogue = products->add("ITEM");
  catalogue->add("TITLE", "Catalogue");
  products->add("ITEM")->add("TITLE", "Support");
  root->add("ITEM")->add("TITLE", "Contact");

  // Replaces the loaded document while the settings, request and response stay as they were, so a
  // difference could come from the document alone.
  page.data.document = document;
  EXPECT_EQ(insertMenu(), native);
}

}  // namespace
}  // namespace tavrin::output
