#pragma once
// The six kinds of top-level item, and in one table everything that differs
// between them: class names of the cell and its inner cells, and the item
// handlers' texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/output_settings.h"

namespace tavrin::output {

enum class ItemKind : std::uint8_t {
  FolderWithStyle,
  Folder,
  LinkItemWithStyle,
  LinkItem,
  DisabledItemWithStyle,
  DisabledItem,
};

// Where one part of a kind's text comes from.
enum class Source : std::uint8_t {
  None,  // no text: ends a list of parts
  Literal,
  StylePrefix,
  PersonalStyle,
  MenuName,
  MenuItemClass,
  MenuItemClickClass,
  MenuItemDisableClass,
  MenuFolderClass,
};
inline constexpr std::size_t kSourceCount = static_cast<std::size_t>(Source::MenuFolderClass) + 1;  // the last source

struct Part {
  Source source = Source::None;
  std::string_view literal = {};
};

// A text made of up to five parts, in order.
using Parts = std::array<Part, 5>;

struct ItemKindRow {
  Parts baseClass = {};  // after StylePrefix in the cell's class
  Source innerPrefix = Source::None;
  std::string_view left = {};
  std::string_view text = {};
  std::string_view right = {};
  // Items only: folders' handlers call the folder functions instead.
  Source handlerInnerPrefix = Source::None;  // before the inner names in the class switches
  bool clickSwitchesCells = false;           // else the click sets the cell's class alone
  Parts clickClass = {};
  std::string_view clickState = {};
  int clickSpacedAssignments = 0;
  Parts mouseOver = {};
  Parts mouseOutClass = {};
};

const ItemKindRow& itemKindRow(ItemKind kind);

// The value of every source for one item.
class PartValues {
 public:
  PartValues(std::string_view stylePrefix, std::string_view personalStyle, std::string_view menuName,
             const FixedClassNames& classNames);
  // Empty for None and Literal.
  std::string_view operator[](Source source) const { return values_[static_cast<std::size_t>(source)]; }

 private:
  std::array<std::string_view, kSourceCount> values_;
};

void appendParts(std::string& out, const Parts& parts, const PartValues& values);

}  // namespace tavrin::output
