/*
 * Lets tests treat all property setters alike. A test puts `given` by name on a component, then
 * passes its settings to `stored` and compares the result with `expected`, or with `defaultValue`
 * where nothing was set. The readers go straight to the settings struct, because the properties
 * cannot be read through the dispatch. The type library test looks rows up by exact name, so a new
 * property needs a row here, spelled as in its description.
 */
#pragma once
// One row per property setter: where it stores, its default, a value to set
// and what is stored from it.

#include <cstdint>

#include "component/settings.h"
#include "platform/automation/value.h"

namespace tavrin::component::testing {

using platform::TruthValue;
using platform::Value;

using Reader = Value (*)(const Settings&);

// One row per property: where it is stored, its default and a value to set.
struct PropertyCase {
  const char* name;
  // Returns a Value whatever the field's own type, so one comparison serves all rows. The lambdas
  // in the table capture nothing, which is what lets them convert to this plain function pointer.
  Reader stored;
  // Also what a property must still hold after some other property has been set.
  Value defaultValue;
  // May be of another type than the field, so that the setter has to convert it: "-3" goes to a
  // 16-bit integer, for instance.
  Value given;
  // The value after conversion to the field's type. It differs from `defaultValue` in every row;
  // otherwise a setter that did nothing would pass.
  Value expected;
};

// Carries blanks and both kinds of quotes, so the text rows show that a setter stores them as
// given, without escaping. It must stand before kProperties, whose rows copy it during
// initialisation.
inline const Value kText("a 'b' \"c\"");

// Several rows pick a value at the edge of a conversion. 2.5 is stored as 2, as rounding half to
// even gives, where rounding half up would give 3. The truth value true becomes -1 in a 16-bit
// integer, and 32767 and -32768 are the ends of that range. TruthValue{5} stays 5 and is not
// normalised, and "vertical" keeps its lower case. PopupLostFocusTimeout takes a 16-bit integer
// but is kept as a double, hence -32768.0.
inline const PropertyCase kProperties[] = {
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

}  // namespace tavrin::component::testing
