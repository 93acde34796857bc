/*
 * Runs the property table against the component to fix what a setter stores, what it refuses and
 * what it leaves alone. Values go in by name through the dispatch and are read back from
 * settings(), since the properties themselves are write-only. A last test covers the starting
 * state that has no setter: host objects, menu data and class names.
 */
#include <gtest/gtest.h>

#include <string>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"
#include "property_cases.h"
#include "support/raised_error.h"

namespace tavrin::component {
namespace {

using platform::TruthValue;
using platform::Value;
using platform::errnum::kNotSupported;
using platform::errnum::kOverflow;
using platform::errnum::kTypeMismatch;
using platform::errnum::kWrongArguments;
using test_support::raisedBy;
using testing::kProperties;
using testing::PropertyCase;
using testing::put;

TEST(PropertySetters, StartAtTheirDefaults) {
  const TavrinPopUp popUp;
  for (const PropertyCase& p : kProperties) EXPECT_EQ(p.stored(popUp.settings()), p.defaultValue) << p.name;
}

TEST(PropertySetters, StoreTheConvertedValueWhateverTheLetterCase) {
  for (const PropertyCase& p : kProperties) {
    // A new component for each spelling keeps a value stored under one spelling from satisfying
    // the check for the next.
    for (const std::string& name : {std::string(p.name), platform::upperAscii(p.name), platform::lowerAscii(p.name)}) {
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
  // The class names lie in the same settings struct as the properties, so a stray write could
  // reach them too.
  EXPECT_EQ(popUp.settings().classNames.menuFolder, "MenuFolder");
}

// Conversion has to succeed before the field is touched, so a refused value leaves both this
// property and all others as they were.
TEST(PropertySetters, RefusedConversionsKeepTheOldValue) {
  struct Case {
    const char* name;
    Value before;
    Value refused;
    std::uint32_t error;
  };
  // 32768 is one above the 16-bit range, and -32768.6 rounds to -32769, one below it.
  // PopupLostFocusTimeout refuses 32768 as well, although its double could hold it, because the
  // value passes through a 16-bit integer first. A missing argument counts as a wrong argument
  // list, not as a type mismatch.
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
    // A copy taken after the first put, so the comparison covers the value just set along with the
    // untouched defaults.
    const Settings before = popUp.settings();
    EXPECT_EQ(raisedBy([&] { put(popUp, c.name, c.refused); }).number, c.error) << c.name;
    for (const PropertyCase& p : kProperties) EXPECT_EQ(p.stored(popUp.settings()), p.stored(before)) << c.name;
  }
}

TEST(PropertySetters, ShowPopupOnClickCountsAnyNonZeroValueAsTrue) {
  TavrinPopUp popUp;
  put(popUp, "MenuShowPopupOnClick", std::int16_t{2});
  EXPECT_TRUE(popUp.settings().output.menuShowPopupOnClick);
  put(popUp, "MenuShowPopupOnClick", TruthValue{1});
  // The raw number is kept as given; 1 is not turned into the usual -1 for true.
  EXPECT_EQ(popUp.settings().output.menuShowPopupOnClick.raw, 1);
  EXPECT_TRUE(popUp.settings().output.menuShowPopupOnClick);
  put(popUp, "MenuShowPopupOnClick", std::int16_t{0});
  EXPECT_FALSE(popUp.settings().output.menuShowPopupOnClick);
}

TEST(PropertySetters, AreWriteOnlyAndTakeExactlyOneValue) {
  TavrinPopUp popUp;
  for (const PropertyCase& p : kProperties) {
    EXPECT_EQ(raisedBy([&] { testing::invokeAs(popUp, p.name, platform::kGet); }).number, kNotSupported) << p.name;
    // A method call with one value is refused and not taken for an assignment.
    EXPECT_EQ(raisedBy([&] { testing::call(popUp, p.name, p.given); }).number, kNotSupported) << p.name;
    EXPECT_EQ(raisedBy([&] { put(popUp, p.name); }).number, kWrongArguments) << p.name;
    EXPECT_EQ(raisedBy([&] { put(popUp, p.name, p.given, p.given); }).number, kWrongArguments) << p.name;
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
  // The separator has a default before any text is loaded.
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
