#include "component/type_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/member_table.h"
#include "platform/object.h"

namespace tavrin::component {
namespace {

using platform::kCall;
using platform::kGet;
using platform::kPut;
using platform::kPutRef;

struct ExpectedParam {
  const char* name;
  bool byReference;
  bool optional;
};

struct ExpectedMember {
  const char* name;
  unsigned kinds;
  std::vector<ExpectedParam> params;
};

ExpectedMember setter(const char* name) { return {name, kPut, {{"vNewValue", false, false}}}; }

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
  EXPECT_EQ(library.majorVersion, 1);
  EXPECT_EQ(library.minorVersion, 0);
  ASSERT_EQ(library.classes.size(), 1u);
  const platform::ClassDesc& popUpClass = library.classes[0];
  EXPECT_EQ(popUpClass.name, "TavrinPopUp");
  EXPECT_EQ(popUpClass.clsid, kTavrinPopUpClassId);
  ASSERT_EQ(popUpClass.defaultInterface, &tavrinPopUpInterface());
  EXPECT_EQ(popUpClass.defaultInterface->name, "_TavrinPopUp");
  EXPECT_EQ(popUpClass.defaultInterface->iid, kTavrinPopUpInterfaceId);
  EXPECT_TRUE(popUpClass.defaultInterface->hidden);
  EXPECT_TRUE(popUpClass.defaultInterface->dual);
}

TEST(TypeLibrary, ListsTheFortySevenMembersInSlotOrder) {
  const auto& members = tavrinPopUpInterface().members;
  const auto& expected = expectedMembers();
  ASSERT_EQ(members.size(), expected.size());
  for (std::size_t slot = 0; slot < expected.size(); ++slot) {
    const std::string label = "slot " + std::to_string(slot + 1) + " " + expected[slot].name;
    EXPECT_EQ(members[slot].name, expected[slot].name) << label;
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

TEST(MemberTable, BindsEveryDescribedMemberInTheSameSlot) {
  const platform::DispatchTable& table = tavrinPopUpMembers();
  const auto& described = tavrinPopUpInterface().members;
  ASSERT_EQ(table.size(), described.size());
  for (std::size_t slot = 0; slot < described.size(); ++slot) {
    EXPECT_EQ(table.at(slot).name, described[slot].name);
    EXPECT_EQ(table.at(slot).kinds, described[slot].kinds);
    EXPECT_NE(table.at(slot).handler, nullptr) << described[slot].name;
    EXPECT_EQ(table.find(described[slot].name), &table.at(slot));
  }
}

}  // namespace
}  // namespace tavrin::component
