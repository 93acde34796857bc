// The loaders reached through the interface work on this instance's state:
// its tag settings, its separator and its server object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::component {
namespace {

using platform::getProperty;
using platform::ObjectRef;
using platform::toText;
using test_support::raisedBy;
using testing::call;
using testing::put;

// Goes through the node's members by name, so the tests need no access to the native tree.
std::string nodeName(const ObjectRef& node) { return toText(getProperty(node, "nodeName")); }

TEST(Loaders, BuildTheTextMenuWithTheTagsAndSeparatorOfThisInstance) {
  TavrinPopUp popUp;
  put(popUp, "XMLRootTag", "MENU");
  put(popUp, "xmlitemtag", "ENTRY");
  put(popUp, "XMLTitleTag", "CAPTION");

  // One line must come out as MENU > ENTRY > CAPTION, so a tag setting that was ignored shows up
  // at its own level.
  call(popUp, "loadDataFromTextString", "1|Home", "|");
  EXPECT_EQ(popUp.menuData().separator, "|");
  EXPECT_EQ(popUp.menuData().textString, "1|Home");
  const ObjectRef root = getProperty(popUp.menuData().document, "documentElement").object();
  EXPECT_EQ(nodeName(root), "MENU");
  const ObjectRef item = getProperty(root, "firstChild").object();
  EXPECT_EQ(nodeName(item), "ENTRY");
  EXPECT_EQ(nodeName(getProperty(item, "firstChild").object()), "CAPTION");

  // A left-out separator keeps the one in force.
  call(popUp, "loadDataFromTextString", "1|About");
  EXPECT_EQ(popUp.menuData().separator, "|");
  EXPECT_EQ(popUp.menuData().textString, "1|About");
}

TEST(Loaders, LoadXmlIntoANewHeldDocument) {
  TavrinPopUp popUp;
  call(popUp, "loadDataFromXMLString", "<TREE><ITEM/></TREE>");
  // Holding this reference keeps the first document alive, so the second cannot reuse its address
  // and the comparison below is meaningful.
  const ObjectRef first = popUp.menuData().document;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(nodeName(getProperty(first, "documentElement").object()), "TREE");
  // Spelled in a different case from the call above: both must reach the same loader.
  call(popUp, "LoadDataFromXmlString", "<TREE/>");
  EXPECT_NE(popUp.menuData().document, first);
}

// A server object that maps every virtual path to one missing file.
class RecordingServer final : public platform::Object {
 public:
  const platform::DispatchTable& members() const override {
    static const platform::DispatchTable table{{"MapPath", platform::kCall, &mapPath}};
    return table;
  }
  // The virtual paths in the order they were asked for.
  std::vector<std::string> mapped;

 private:
  // The table is shared by every instance, so the handler is static and finds its instance in
  // `self`. The cast holds because only this class hands out the table.
  static platform::Value mapPath(platform::Object& self, platform::MemberKind, platform::Args args) {
    static_cast<RecordingServer&>(self).mapped.push_back(toText(args[0]));
    return "/nonexistent/menu.file";
  }
};

TEST(Loaders, MapVirtualPathsThroughTheServerThisInstanceHolds) {
  TavrinPopUp popUp;
  // Unbound, there is no server to map the path with.
  EXPECT_EQ(raisedBy([&] { call(popUp, "loadDataFromXMLFile", "/menus/site.xml"); }).number,
            platform::errnum::kObjectRequired);

  const auto server = std::make_shared<RecordingServer>();
  // An object is assigned by reference, a kind that neither put nor call passes.
  testing::invokeAs(popUp, "m_Server", platform::kPutRef, ObjectRef(server));
  // The same missing file gives a different error in each loader: invalid XML here, file not found
  // for the text menu.
  EXPECT_EQ(raisedBy([&] { call(popUp, "loadDataFromXMLFile", "/menus/site.xml"); }).number,
            menudata::kErrorInvalidXml);
  EXPECT_EQ(raisedBy([&] { call(popUp, "loadDataFromTextFile", "/menus/site.txt", "|"); }).number,
            menudata::kErrorFileNotFound);
  // Exactly two entries: the unbound attempt left none, and each later load mapped its path once
  // before failing.
  EXPECT_EQ(server->mapped, (std::vector<std::string>{"/menus/site.xml", "/menus/site.txt"}));
  // The failed text load still leaves its separator in force.
  EXPECT_EQ(popUp.menuData().separator, "|");
}

}  // namespace
}  // namespace tavrin::component
