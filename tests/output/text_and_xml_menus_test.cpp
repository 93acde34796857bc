/*
 * Builds one menu twice, from XML and from semicolon-separated text, and requires the same script
 * block and menu bar from both, so that the writers need not care which loader made the document.
 */
#include <gtest/gtest.h>

#include "menudata/text_loaders.h"
#include "support/menu_page.h"

namespace tavrin::output {
namespace {

using test_support::MenuPage;

TEST(TextAndXmlMenus, TheSameMenuGivesTheSamePage) {
  MenuPage fromXml;
  fromXml.loadXml(
      "<TREE><TITLE>Site menu</TITLE>"
      "<ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM>"
      "<ITEM><TITLE>Products</TITLE><STYLE>Blue</STYLE>"
      "<ITEM><TITLE>Catalogue</TITLE><HREF>/catalogue.asp</HREF><TARGET>_blank</TARGET></ITEM>"
      "<ITEM><TITLE>Support</TITLE><ITEM><TITLE>Questions</TITLE><HREF>/faq.asp</HREF>"
      "<IMG>q.gif</IMG><COMMENT>c</COMMENT><USERDATA>u</USERDATA></ITEM></ITEM>"
      "</ITEM>"
      "<ITEM><TITLE>Contact</TITLE></ITEM></TREE>");

  MenuPage fromText;
  // Each line starts with its level, and a deeper line belongs to the nearest shallower one above.
  // With the level as column 0, the title is column 1, link 2, target 3, image 4, comment 8, user
  // data 9 and style 10.
  menudata::loadTextString(fromText.data, fromText.tags,
                           "0;Site menu\r\n"
                           "1;Home;/default.asp\r\n"
                           "1;Products;;;;;;;;;Blue\r\n"
                           "2;Catalogue;/catalogue.asp;_blank\r\n"
                           "2;Support\r\n"
                           "3;Questions;/faq.asp;;q.gif;;;;c;u\r\n"
                           "1;Contact\r\n",
                           platform::Value(platform::MissingArgument{}));

  for (MenuPage* page : {&fromXml, &fromText}) {
    page->settings.jsEventItemOnClick = "onItem";
    page->settings.menuIconRight = "arrow.gif";
  }
  EXPECT_EQ(fromText.insertJS(), fromXml.insertJS());
  EXPECT_EQ(fromText.insertMenu(), fromXml.insertMenu());
  // Two empty outputs would be equal too, so this makes sure a menu was really written.
  EXPECT_NE(fromXml.insertMenu().find("_elMenu1popupMenu1"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::output
