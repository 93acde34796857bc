/*
 * Holds in one constant table the texts in which the six kinds of top-level item differ, and joins
 * a row's lists of parts into text for one item. A caller fetches the row of a kind, builds a
 * PartValues from the item and the settings, and passes both to appendParts. The table is fixed at
 * compile time and shared by all items; what varies per item or menu comes in only through
 * PartValues.
 */
#include "output/item_kinds.h"

namespace tavrin::output {
namespace {

// A literal part carries its text in the table; a part made by value() names only a source, and
// appendParts looks its text up for each item.
constexpr Part literal(std::string_view text) { return {Source::Literal, text}; }
constexpr Part value(Source source) { return {source}; }

constexpr Part kStylePrefix = value(Source::StylePrefix);
constexpr Part kPersonalStyle = value(Source::PersonalStyle);

// The client script knows these texts by heart: every blank and its absence
// below is part of what it receives.
constexpr std::array<ItemKindRow, 6> kItemKinds = {{
    // FolderWithStyle: a folder keeps the folder names whatever its personal style.
    {.baseClass = {kPersonalStyle, literal("Folder")},
     .innerPrefix = Source::StylePrefix,
     .left = "MenuFolderIconLeft",
     .text = "MenuFolderText",
     .right = "MenuFolderIconRight"},
    // Folder
    {.baseClass = {value(Source::MenuFolderClass)},
     .innerPrefix = Source::StylePrefix,
     .left = "MenuFolderIconLeft",
     .text = "MenuFolderText",
     .right = "MenuFolderIconRight"},
    // LinkItemWithStyle
    {.baseClass = {kPersonalStyle, literal("Item")},
     .innerPrefix = Source::PersonalStyle,
     .left = "ItemIconLeft",
     .text = "ItemText",
     .right = "ItemIconRight",
     .handlerInnerPrefix = Source::PersonalStyle,
     .clickSwitchesCells = true,
     .clickClass = {kPersonalStyle, literal("ItemClick")},
     .clickState = "Click",
     .clickSpacedAssignments = 0,
     .mouseOver = {literal("MenuItemOnMouseOverDefault(this, '', '"), kPersonalStyle, literal("');")},
     .mouseOutClass = {kPersonalStyle, literal("Item")}},
    // LinkItem: the only kind whose handlers carry StylePrefix.
    {.baseClass = {value(Source::MenuItemClass)},
     .innerPrefix = Source::StylePrefix,
     .left = "MenuItemIconLeft",
     .text = "MenuItemText",
     .right = "MenuItemIconRight",
     .handlerInnerPrefix = Source::StylePrefix,
     .clickSwitchesCells = true,
     .clickClass = {kStylePrefix, value(Source::MenuItemClickClass)},
     .clickState = "Click",
     .clickSpacedAssignments = 3,
     .mouseOver = {literal("MenuItemOnMouseOverDefault(this,'','','"), kStylePrefix, literal("','"),
                   value(Source::MenuName), literal("');")},
     .mouseOutClass = {kStylePrefix, value(Source::MenuItemClass)}},
    // DisabledItemWithStyle
    {.baseClass = {kPersonalStyle, literal("ItemDisable")},
     .innerPrefix = Source::PersonalStyle,
     .left = "ItemIconLeftDisable",
     .text = "ItemTextDisable",
     .right = "ItemIconRightDisable",
     .handlerInnerPrefix = Source::PersonalStyle,
     .clickSwitchesCells = false,
     .clickClass = {kPersonalStyle, literal("ItemDisable")},
     .mouseOver = {literal("MenuItemOnMouseOverDefault(this, 'disable', '"), kPersonalStyle, literal("'); ")},
     .mouseOutClass = {kPersonalStyle, literal("ItemDisable")}},
    // DisabledItem
    {.baseClass = {value(Source::MenuItemDisableClass)},
     .innerPrefix = Source::StylePrefix,
     .left = "MenuItemIconLeftDisable",
     .text = "MenuItemTextDisable",
     .right = "MenuItemIconRightDisable",
     .handlerInnerPrefix = Source::None,
     .clickSwitchesCells = true,
     .clickClass = {value(Source::MenuItemDisableClass)},
     .clickSpacedAssignments = 1,
     .mouseOver = {literal("MenuItemOnMouseOverDefault(this, 'disable');")},
     .mouseOutClass = {value(Source::MenuItemDisableClass)}},
}};

}  // namespace

// The kind's number is the row's index, so the rows must stay in the order of the ItemKind
// enumerators, and a new kind needs its row at the same position.
const ItemKindRow& itemKindRow(ItemKind kind) { return kItemKinds[static_cast<std::size_t>(kind)]; }

// Keeps views, not copies: the texts passed in must outlive this object and stay unchanged while
// it is in use. None and Literal are not set here, so looking them up gives an empty text; a
// prefix of None therefore adds nothing.
PartValues::PartValues(std::string_view stylePrefix, std::string_view personalStyle, std::string_view menuName,
                       const FixedClassNames& classNames) {
  const auto set = [this](Source source, std::string_view text) { values_[static_cast<std::size_t>(source)] = text; };
  set(Source::StylePrefix, stylePrefix);
  set(Source::PersonalStyle, personalStyle);
  set(Source::MenuName, menuName);
  set(Source::MenuItemClass, classNames.menuItem);
  set(Source::MenuItemClickClass, classNames.menuItemClick);
  set(Source::MenuItemDisableClass, classNames.menuItemDisable);
  set(Source::MenuFolderClass, classNames.menuFolder);
}

// With the personal style "Red", the baseClass of LinkItemWithStyle gives "RedItem": the first
// part is looked up, the second is a literal.
void appendParts(std::string& out, const Parts& parts, const PartValues& values) {
  for (const Part& part : parts) {
    // Unfilled places at the end of a list are None, so the first None ends it; a None between two
    // parts would drop the rest. The mouseOver of LinkItem fills all five places and ends with the
    // array instead.
    if (part.source == Source::None) return;
    out.append(part.source == Source::Literal ? part.literal : values[part.source]);
  }
}

}  // namespace tavrin::output
