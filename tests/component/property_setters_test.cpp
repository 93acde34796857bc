#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "component/tavrin_popup.h"
#include "component/type_library.h"
#include "member_calls.h"
#include "platform/error.h"

namespace tavrin::component {
namespace {

using platform::TruthValue;
using platform::Value;
using platform::errnum::kNotSupported;
using platform::errnum::kOverflow;
using platform::errnum::kTypeMismatch;
using platform::errnum::kWrongArguments;
using testing::errorOf;
using testing::put;

using Reader = Value (*)(const Settings&);

// One row per property: where it is stored, its default and a value to set.
struct PropertyCase {
  const char* name;
  Reader stored;
  Value defaultValue;
  Value given;
  Value expected;
};

const Value kText("a 'b' \"c\"");

const PropertyCase kProperties[] = {
    {"XMLHrefTag", [](const Settings& s) { return Value(s.tags.href); }, "HREF", kText, kText},
    {"XMLItemTag", [](const Settings& s) { return Value(s.tags.item); }, "ITEM", kText, kText},
    {"XMLRootTag", [](const Settings& s) { return Value(s.tags.root); }, "TREE", kText, kText},
    {"XMLTargetTag", [](const Settings& s) { return Value(s.tags.target); }, "TARGET", kText, kText},
    {"XMLTitleTag", [](const Settings& s) { return Value(s.tags.title); }, "TITLE", kText, kText},
    {"XMLImgTag", [](const Settings& s) { return Value(s.tags.img); }, "IMG", kText, kText},
    {"XMLStyleTag", [](const Settings& s) { return Value(s.tags.style); }, "STYLE", kText, kText},
    {"XMLCommentTag", [](const Settings& s) { return Value(s.tags.comment); }, "COMMENT", kText, kText},
    {"XMLUserDataTag", [](const Settings& s) { return Value(s.tags.userData); }, "USERDATA", kText, kText},
    {"JsPath", [](const Settings& s) { return Value(s.output.jsPath); }, "", kText, kText},
    {"ImagesPath", [](const Settings& s) { return Value(s.output.imagesPath); }, "/Tavrin/Popup/Images/", kText, kText},
    {"MenuDirection", [](const Settings& s) { return Value(s.output.menuDirection); }, "HORIZONTAL", "vertical",
     "vertical"},
    {"MenuShowPopupOnClick", [](const Settings& s) { return Value(s.output.menuShowPopupOnClick); }, platform::kFalse,
     TruthValue{5}, TruthValue{5}},
    {"name", [](const Settings& s) { return Value(s.output.name); }, "popupMenu1", kText, kText},
    {"MenuChildOverLap", [](const Settings& s) { return Value(s.output.menuChildOverLap); }, std::int16_t{0}, "-3",
     std::int16_t{-3}},
    {"MenuChildOffset", [](const Settings& s) { return Value(s.output.menuChildOffset); }, std::int16_t{0},
     std::int32_t{32767}, std::int16_t{32767}},
    {"MenuIconRight", [](const Settings& s) { return Value(s.output.menuIconRight); }, "", kText, kText},
    {"MenuIconLeft", [](const Settings& s) { return Value(s.output.menuIconLeft); }, "", kText, kText},
    {"MenuExpandedIcon", [](const Settings& s) { return Value(s.output.menuExpandedIcon); }, "", kText, kText},
    {"MenuPadding", [](const Settings& s) { return Value(s.output.menuPadding); }, std::int16_t{0}, 2.5,
     std::int16_t{2}},
    {"MenuSpacing", [](const Settings& s) { return Value(s.output.menuSpacing); }, std::int16_t{0},
     std::int16_t{-32768}, std::int16_t{-32768}},
    {"MenuBorder", [](const Settings& s) { return Value(s.output.menuBorder); }, std::int16_t{0}, platform::kTrue,
     std::int16_t{-1}},
    {"PopupChildOverLap", [](const Settings& s) { return Value(s.output.popupChildOverLap); }, std::int16_t{0},
     std::int16_t{7}, std::int16_t{7}},
    {"PopupChildOffset", [](const Settings& s) { return Value(s.output.popupChildOffset); }, std::int16_t{0},
     std::int16_t{8}, std::int16_t{8}},
    {"PopupLostFocusTimeout", [](const Settings& s) { return Value(s.output.popupLostFocusTimeout); }, 500.0,
     std::int16_t{-32768}, -32768.0},
    {"PopupIconRight", [](const Settings& s) { return Value(s.output.popupIconRight); }, "", kText, kText},
    {"PopupIconLeft", [](const Settings& s) { return Value(s.output.popupIconLeft); }, "", kText, kText},
    {"PopupExpandedIcon", [](const Settings& s) { return Value(s.output.popupExpandedIcon); }, "", kText, kText},
    {"PopupPadding", [](const Settings& s) { return Value(s.output.popupPadding); }, std::int16_t{0}, std::int16_t{9},
     std::int16_t{9}},
    {"PopupSpacing", [](const Settings& s) { return Value(s.output.popupSpacing); }, std::int16_t{0}, std::int16_t{10},
     std::int16_t{10}},
    {"PopupBorder", [](const Settings& s) { return Value(s.output.popupBorder); }, std::int16_t{0}, std::int16_t{11},
     std::int16_t{11}},
    {"JsEventItemOnMouseover", [](const Settings& s) { return Value(s.output.jsEventItemOnMouseover); }, "", kText,
     kText},
    {"JsEventItemOnClick", [](const Settings& s) { return Value(s.output.jsEventItemOnClick); }, "", kText, kText},
    {"JsEventFolderOnMouseover", [](const Settings& s) { return Value(s.output.jsEventFolderOnMouseover); }, "", kText,
     kText},
    {"JsEventFolderOnClick", [](const Settings& s) { return Value(s.output.jsEventFolderOnClick); }, "", kText, kText},
    {"StylePrefix", [](const Settings& s) { return Value(s.output.stylePrefix); }, "", kText, kText},
};

std::string inCase(std::string_view name, int (*change)(int)) {
  std::string changed(name);
  for (char& c : changed) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return changed;
}

TEST(PropertySetters, CoverEverySetterOfTheInterfaceInOrder) {
  const auto& members = tavrinPopUpInterface().members;
  ASSERT_EQ(std::size(kProperties), 36u);
  for (std::size_t i = 0; i < std::size(kProperties); ++i) EXPECT_EQ(members[i + 4].name, kProperties[i].name);
}

TEST(PropertySetters, StartAtTheirDefaults) {
  const TavrinPopUp popUp;
  for (const PropertyCase& p : kProperties) EXPECT_EQ(p.stored(popUp.settings()), p.defaultValue) << p.name;
}

TEST(PropertySetters, StoreTheConvertedValueWhateverTheLetterCase) {
  for (const PropertyCase& p : kProperties) {
    for (const std::string& name : {std::string(p.name), inCase(p.name, ::toupper), inCase(p.name, ::tolower)}) {
      TavrinPopUp popUp;
      EXPECT_TRUE(put(popUp, name, p.given).isEmpty()) << name;
      EXPECT_EQ(p.stored(popUp.settings()), p.expected) << name;
    }
  }
}

TEST(PropertySetters, TouchNothingButTheirOwnField) {
  TavrinPopUp popUp;
  put(popUp, "MenuBorder", std::int16_t{4});
  for (const PropertyCase& p : kProperties) {
    if (std::string_view(p.name) != "MenuBorder") {
      EXPECT_EQ(p.stored(popUp.settings()), p.defaultValue) << p.name;
    }
  }
  EXPECT_EQ(popUp.settings().classNames.menuFolder, "MenuFolder");
}

TEST(PropertySetters, RefusedConversionsKeepTheOldValue) {
  struct Case {
    const char* name;
    Value before;
    Value refused;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"MenuPadding", std::int16_t{3}, std::int32_t{32768}, kOverflow},
      {"MenuPadding", std::int16_t{3}, "wide", kTypeMismatch},
      {"PopupBorder", std::int16_t{3}, -32768.6, kOverflow},
      {"PopupLostFocusTimeout", std::int16_t{250}, std::int32_t{32768}, kOverflow},
      {"PopupLostFocusTimeout", std::int16_t{250}, "soon", kTypeMismatch},
      {"MenuShowPopupOnClick", platform::kTrue, "perhaps", kTypeMismatch},
      {"JsPath", "/js/", platform::ObjectRef(), kTypeMismatch},
      {"name", "menu", platform::MissingArgument{}, kWrongArguments},
  };
  for (const Case& c : cases) {
    TavrinPopUp popUp;
    put(popUp, c.name, c.before);
    const Settings before = popUp.settings();
    EXPECT_EQ(errorOf([&] { put(popUp, c.name, c.refused); }), c.error) << c.name;
    for (const PropertyCase& p : kProperties) EXPECT_EQ(p.stored(popUp.settings()), p.stored(before)) << c.name;
  }
}

TEST(PropertySetters, ShowPopupOnClickCountsAnyNonZeroValueAsTrue) {
  TavrinPopUp popUp;
  put(popUp, "MenuShowPopupOnClick", std::int16_t{2});
  EXPECT_TRUE(popUp.settings().output.menuShowPopupOnClick);
  put(popUp, "MenuShowPopupOnClick", TruthValue{1});
  EXPECT_EQ(popUp.settings().output.menuShowPopupOnClick.raw, 1);
  EXPECT_TRUE(popUp.settings().output.menuShowPopupOnClick);
  put(popUp, "MenuShowPopupOnClick", std::int16_t{0});
  EXPECT_FALSE(popUp.settings().output.menuShowPopupOnClick);
}

TEST(PropertySetters, AreWriteOnlyAndTakeExactlyOneValue) {
  TavrinPopUp popUp;
  for (const PropertyCase& p : kProperties) {
    EXPECT_EQ(errorOf([&] { testing::invokeAs(popUp, p.name, platform::kGet); }), kNotSupported) << p.name;
    EXPECT_EQ(errorOf([&] { testing::call(popUp, p.name, p.given); }), kNotSupported) << p.name;
    EXPECT_EQ(errorOf([&] { put(popUp, p.name); }), kWrongArguments) << p.name;
    EXPECT_EQ(errorOf([&] { put(popUp, p.name, p.given, p.given); }), kWrongArguments) << p.name;
    EXPECT_EQ(p.stored(popUp.settings()), p.defaultValue) << p.name;
  }
}

TEST(TavrinPopUpCreation, HoldsNoHostObjectsNoDocumentAndTheFixedNames) {
  const TavrinPopUp popUp;
  EXPECT_EQ(popUp.response(), nullptr);
  EXPECT_EQ(popUp.request(), nullptr);
  EXPECT_EQ(popUp.server(), nullptr);
  EXPECT_EQ(popUp.menuData().document, nullptr);
  EXPECT_EQ(popUp.menuData().textFilePath, "");
  EXPECT_EQ(popUp.menuData().textString, "");
  EXPECT_EQ(popUp.menuData().separator, ";");
  const output::FixedClassNames& names = popUp.settings().classNames;
  EXPECT_EQ(names.menu, "Menu");
  EXPECT_EQ(names.menuItem, "MenuItem");
  EXPECT_EQ(names.menuItemClick, "MenuItemClick");
  EXPECT_EQ(names.menuItemDisable, "MenuItemDisable");
  EXPECT_EQ(names.menuFolder, "MenuFolder");
}

}  // namespace
}  // namespace tavrin::component
