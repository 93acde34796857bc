/*
 * Holds the component's type description against a separate hand-written list, then shows that
 * each described member leads to its own handler. The first tests compare ids, flags, slot order,
 * parameters and help texts. The last one walks the description itself: plain setters are checked
 * through the shared property table, the other members through kMemberCases, each on a freshly
 * bound component. A member added to the interface therefore needs an entry in expectedMembers()
 * and a row in one of those two tables.
 */
#include "component/type_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "platform/automation/guid.h"
#include "platform/automation/object.h"
#include "property_cases.h"
#include "support/menu_page.h"
#include "support/raised_error.h"

namespace tavrin::component {
namespace {

using platform::kCall;
using platform::kGet;
using platform::kPut;
using platform::kPutRef;
using platform::ObjectRef;
using platform::Value;

struct ExpectedParam {
  const char* name;
  bool byReference;
  bool optional;
};

struct ExpectedMember {
  const char* name;
  // A bit mask of invocation kinds: a readable variable that is set by reference has kGet |
  // kPutRef.
  unsigned kinds;
  std::vector<ExpectedParam> params;
};

// Covers setters whose single parameter is called vNewValue, required and passed by value.
// StylePrefix is written out in the list because its parameter has another name.
ExpectedMember setter(const char* name) { return {name, kPut, {{"vNewValue", false, false}}}; }

// The order is part of what is checked, since an entry's index is its slot. The four page members
// fill indexes 0 to 3, the setters follow from 4 to 39, and the loading and writing methods take
// 40 to 46.
const std::vector<ExpectedMember>& expectedMembers() {
  static const std::vector<ExpectedMember> members = {
      {"m_Response", kGet | kPutRef, {}},
      {"m_Server", kGet | kPutRef, {}},
      {"OnStartPage", kCall, {{"myScriptingContext", true, false}}},
      {"OnEndPage", kCall, {}},
      setter("XMLHrefTag"),
      setter("XMLItemTag"),
      setter("XMLRootTag"),
      setter("XMLTargetTag"),
      setter("XMLTitleTag"),
      setter("XMLImgTag"),
      setter("XMLStyleTag"),
      setter("XMLCommentTag"),
      setter("XMLUserDataTag"),
      setter("JsPath"),
      setter("ImagesPath"),
      setter("MenuDirection"),
      setter("MenuShowPopupOnClick"),
      setter("name"),
      setter("MenuChildOverLap"),
      setter("MenuChildOffset"),
      setter("MenuIconRight"),
      setter("MenuIconLeft"),
      setter("MenuExpandedIcon"),
      setter("MenuPadding"),
      setter("MenuSpacing"),
      setter("MenuBorder"),
      setter("PopupChildOverLap"),
      setter("PopupChildOffset"),
      setter("PopupLostFocusTimeout"),
      setter("PopupIconRight"),
      setter("PopupIconLeft"),
      setter("PopupExpandedIcon"),
      setter("PopupPadding"),
      setter("PopupSpacing"),
      setter("PopupBorder"),
      setter("JsEventItemOnMouseover"),
      setter("JsEventItemOnClick"),
      setter("JsEventFolderOnMouseover"),
      setter("JsEventFolderOnClick"),
      {"StylePrefix", kPut, {{"strStylePrefix", false, false}}},
      {"loadDataFromXMLFile", kCall, {{"strXMLFilepathname", false, false}}},
      {"loadDataFromXMLObject", kCall, {{"oXMLObject", false, false}}},
      {"loadDataFromXMLString", kCall, {{"strXMLString", true, false}}},
      {"loadDataFromTextFile", kCall, {{"strTextFilepathname", false, false}, {"strSeparator", true, true}}},
      {"loadDataFromTextString", kCall, {{"strTextString", false, false}, {"strSeparator", true, true}}},
      {"insertJS", kCall, {}},
      {"insertMenu", kCall, {}},
  };
  return members;
}

TEST(TypeLibrary, DescribesOneClassWithAHiddenDualDefaultInterface) {
  const platform::TypeLibraryDesc& library = typeLibrary();
  EXPECT_EQ(library.name, "Tavrin");
  EXPECT_EQ(platform::toString(library.libid), "{DC09320D-7896-4734-9069-290B20B27222}");
  EXPECT_EQ(library.majorVersion, 1);
  EXPECT_EQ(library.minorVersion, 0);
  ASSERT_EQ(library.classes.size(), 1u);
  const platform::ClassDesc& popUpClass = library.classes[0];
  EXPECT_EQ(popUpClass.name, "TavrinPopUp");
  // Fixed for good: registrations and pages that name the class by its id rely on them.
  EXPECT_EQ(platform::toString(popUpClass.clsid), "{292C8C8A-CBCF-4945-ADE5-1217A940938B}");
  // Compares addresses: the class must point to the same interface object that
  // tavrinPopUpInterface() returns, not to an equal copy.
  ASSERT_EQ(popUpClass.defaultInterface, &tavrinPopUpInterface());
  EXPECT_EQ(popUpClass.defaultInterface->name, "_TavrinPopUp");
  EXPECT_EQ(platform::toString(popUpClass.defaultInterface->iid), "{4F626929-A169-48EF-A722-4465E4B8F190}");
  EXPECT_TRUE(popUpClass.defaultInterface->hidden);
  EXPECT_TRUE(popUpClass.defaultInterface->dual);
}

TEST(TypeLibrary, ListsTheFortySevenMembersInSlotOrder) {
  const auto& members = tavrinPopUpInterface().members;
  const auto& expected = expectedMembers();
  // Stops the test on a difference in size, because the loop indexes both lists with the same
  // slot.
  ASSERT_EQ(members.size(), expected.size());
  for (std::size_t slot = 0; slot < expected.size(); ++slot) {
    // Labels count slots from 1, while the index counts from 0.
    const std::string label = "slot " + std::to_string(slot + 1) + " " + expected[slot].name;
    EXPECT_EQ(members[slot].name, expected[slot].name) << label;
    // Compares the whole mask, so an extra kind fails just as a missing one does.
    EXPECT_EQ(members[slot].kinds, expected[slot].kinds) << label;
    EXPECT_FALSE(members[slot].help.empty()) << label;
    ASSERT_EQ(members[slot].params.size(), expected[slot].params.size()) << label;
    for (std::size_t i = 0; i < expected[slot].params.size(); ++i) {
      EXPECT_EQ(members[slot].params[i].name, expected[slot].params[i].name) << label;
      EXPECT_EQ(members[slot].params[i].byReference, expected[slot].params[i].byReference) << label;
      EXPECT_EQ(members[slot].params[i].optional, expected[slot].params[i].optional) << label;
    }
  }
}

TEST(TypeLibrary, PropertyHelpNamesKindAndDefault) {
  struct Case {
    // Counts from 0, unlike the labels of the test above: 4 is XMLHrefTag and 28 is
    // PopupLostFocusTimeout.
    std::size_t slot;
    const char* help;
  };
  const Case cases[] = {
      {4, "text; default \"HREF\""},      {13, "text; default empty"},
      {16, "truth value; default false"}, {17, "text; default \"popupMenu1\""},
      {18, "16-bit integer; default 0"},  {28, "16-bit integer, kept as a double; default 500"},
      {35, "text; default empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(tavrinPopUpInterface().members[c.slot].help, c.help) << c.slot;
}

// A component bound to a page that serves the test data folder, with a menu
// loaded, and a second page to hand it.
struct BoundPopUp {
  // Calls the C++ methods directly, so the set-up does not depend on the name dispatch that the
  // test is about to check.
  BoundPopUp() {
    popUp.onStartPage(page.scriptingContext);
    popUp.loadDataFromXMLString("<TREE><ITEM><TITLE>Home</TITLE></ITEM></TREE>");
  }

  test_support::MenuPage page{test_support::kInternetExplorerOnWindows, TAVRIN_TEST_DATA_DIR};
  test_support::MenuPage otherPage;
  // Declared last and so destroyed first, while both pages still exist.
  TavrinPopUp popUp;
};

// How a page reaches a member that is no property setter, and what shows
// that the member's own handler ran: each input means something to that
// member alone, so a handler bound to the wrong name fails its row.
struct MemberCase {
  std::string_view name;
  // The one kind used for the call; a member may allow others, as m_Response also allows kGet.
  unsigned kind;
  // Takes the bound component because some arguments are objects of its second page.
  std::vector<Value> (*args)(const BoundPopUp&);
  // Receives the error number, 0 for none. A row that ignores it accepts a call that fails further
  // on, as long as the handler left its mark first.
  bool (*ranItsOwnHandler)(const BoundPopUp&, std::uint32_t raised);
};

// The text file row expects this folder in front of the path it passes.
const std::string kDataDir = TAVRIN_TEST_DATA_DIR;

const MemberCase kMemberCases[] = {
    {"m_Response", kPutRef, [](const BoundPopUp& b) { return std::vector<Value>{b.otherPage.response}; },
     [](const BoundPopUp& b, std::uint32_t) {
       // The second condition rules out a handler that replaces more than the response, as
       // OnStartPage would.
       return b.popUp.response() == b.otherPage.response && b.popUp.server() == b.page.server;
     }},
    {"m_Server", kPutRef, [](const BoundPopUp& b) { return std::vector<Value>{b.otherPage.server}; },
     [](const BoundPopUp& b, std::uint32_t) {
       // Mirrors the row above: the server is swapped and the response must stay with the first
       // page.
       return b.popUp.server() == b.otherPage.server && b.popUp.response() == b.page.response;
     }},
    {"OnStartPage", kCall, [](const BoundPopUp& b) { return std::vector<Value>{b.otherPage.scriptingContext}; },
     [](const BoundPopUp& b, std::uint32_t) { return b.popUp.request() == b.otherPage.request; }},
    {"OnEndPage", kCall, [](const BoundPopUp&) { return std::vector<Value>{}; },
     [](const BoundPopUp& b, std::uint32_t) { return b.popUp.request() == nullptr && b.popUp.response() == nullptr; }},
    {"loadDataFromXMLFile", kCall, [](const BoundPopUp&) { return std::vector<Value>{"/xml/site-menu.xml"}; },
     [](const BoundPopUp& b, std::uint32_t raised) { return raised == 0 && b.popUp.menuData().textFilePath.empty(); }},
    {"loadDataFromXMLObject", kCall, [](const BoundPopUp& b) { return std::vector<Value>{b.otherPage.request}; },
     [](const BoundPopUp& b, std::uint32_t) { return b.popUp.menuData().document == b.otherPage.request; }},
    {"loadDataFromXMLString", kCall, [](const BoundPopUp&) { return std::vector<Value>{"<TREE/>"}; },
     [](const BoundPopUp& b, std::uint32_t raised) { return raised == 0 && b.popUp.menuData().textString.empty(); }},
    {"loadDataFromTextFile", kCall,
     [](const BoundPopUp&) {
       // The separator differs from the default ";", so finding it stored proves that the optional
       // argument arrived.
       return std::vector<Value>{"/text/site-menu.txt", "|"};
     },
     [](const BoundPopUp& b, std::uint32_t) {
       // The path is stored already mapped: "/text/site-menu.txt" becomes the data folder followed
       // by that path.
       return b.popUp.menuData().textFilePath == kDataDir + "/text/site-menu.txt" &&
              b.popUp.menuData().separator == "|";
     }},
    {"loadDataFromTextString", kCall,
     [](const BoundPopUp&) {
       return std::vector<Value>{"1|Home", "|"};
     },
     [](const BoundPopUp& b, std::uint32_t) {
       // The text is kept as it was given, not yet split at the separator.
       return b.popUp.menuData().textString == "1|Home" && b.popUp.menuData().separator == "|";
     }},
    {"insertJS", kCall, [](const BoundPopUp&) { return std::vector<Value>{}; },
     [](const BoundPopUp& b, std::uint32_t) { return b.page.written().starts_with("<SCRIPT"); }},
    {"insertMenu", kCall, [](const BoundPopUp&) { return std::vector<Value>{}; },
     [](const BoundPopUp& b, std::uint32_t) { return b.page.written().starts_with("<TABLE"); }},
};

TEST(MemberTable, EveryDescribedMemberRunsItsOwnHandler) {
  for (const platform::MemberDesc& member : tavrinPopUpInterface().members) {
    // A new component for each member, so neither settings nor output of an earlier call can pass
    // for the effect of this one.
    BoundPopUp bound;
    // Tests for exactly kPut; m_Response and m_Server have kGet | kPutRef and so go on to
    // kMemberCases.
    if (member.kinds == kPut) {
      const auto property = std::find_if(std::begin(testing::kProperties), std::end(testing::kProperties),
                                         [&](const testing::PropertyCase& p) { return p.name == member.name; });
      // A described setter without a row fails here by name, before the end pointer could be
      // dereferenced.
      ASSERT_NE(property, std::end(testing::kProperties)) << "no property case for " << member.name;
      testing::put(bound.popUp, member.name, property->given);
      // Walks all rows, not just the one that was set: the property must show its new value and
      // every other one its default. Rows are told apart by address, since `property` points into
      // the same array.
      for (const testing::PropertyCase& p : testing::kProperties) {
        EXPECT_EQ(p.stored(bound.popUp.settings()), &p == property ? p.expected : p.defaultValue)
            << p.name << " after setting " << member.name;
      }
      continue;
    }
    const auto found = std::find_if(std::begin(kMemberCases), std::end(kMemberCases),
                                    [&](const MemberCase& c) { return c.name == member.name; });
    ASSERT_NE(found, std::end(kMemberCases)) << "no case for " << member.name;
    std::vector<Value> args = found->args(bound);
    // Catches what the call raises and keeps its number, so the row can still judge the
    // component's state after a failure.
    const std::uint32_t raised =
        test_support::raisedBy([&] { bound.popUp.invoke(member.name, found->kind, args); }).number;
    EXPECT_TRUE(found->ranItsOwnHandler(bound, raised)) << member.name << " raised " << std::hex << raised;
  }
}

}  // namespace
}  // namespace tavrin::component
