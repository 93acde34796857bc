#pragma once
// What the menu bar knows about one top-level item, and the class names that
// follow from its kind.

#include <cstdint>
#include <string>
#include <string_view>

#include "menudata/tag_names.h"
#include "output/escape_js_text.h"
#include "output/menu_tree.h"
#include "output/output_settings.h"

namespace tavrin::output {

struct ItemRecord {
  std::string title;          // as read: the title cell shows it as markup
  std::string href;           // escaped
  std::string target;         // escaped
  std::string image;          // escaped, for the item-info fields
  std::string imageText;      // as read, for the left icon's src attribute
  std::string comment;        // escaped
  std::string userData;       // escaped
  std::string personalStyle;  // escaped
  bool hasLink = false;       // the href element exists, even when empty
  bool hasImage = false;
  bool hasPersonalStyle = false;  // the style element exists and is not empty
  bool isFolder = false;
  std::int16_t folderNumber = 0;  // 1, 2, 3 among the top-level folders

  // Empties every text and lowers every flag, keeping the buffers.
  void clear();
};

enum class ItemKind {
  FolderWithStyle,
  Folder,
  LinkItemWithStyle,
  LinkItem,
  DisabledItemWithStyle,
  DisabledItem,
};

ItemKind kindOf(const ItemRecord& record);

// The cell's base class, which the cell's class puts after StylePrefix.
void appendBaseClass(std::string& out, ItemKind kind, const ItemRecord& record, const FixedClassNames& classNames);

// The classes of a cell's three inner cells: `prefix` before each name.
struct InnerCellClasses {
  std::string_view prefix;  // StylePrefix or the personal style
  std::string_view left;
  std::string_view text;
  std::string_view right;
};

InnerCellClasses innerCellClasses(ItemKind kind, const ItemRecord& record, std::string_view stylePrefix);

// Fills `record` from the fields of `item`. The folder number is left to the
// caller, which counts the folders of the bar.
template <class Tree>
void readItemRecord(const Tree& tree, const typename Tree::Node& item, const menudata::TagNames& tags,
                    ItemRecord& record, std::string& scratch) {
  record.clear();
  appendFieldText(tree, item, tags.title, record.title);

  const auto readEscaped = [&](const std::string& tag, std::string& field) {
    scratch.clear();
    const bool exists = appendFieldText(tree, item, tag, scratch);
    appendEscapedJsText(field, scratch);
    return exists;
  };
  record.hasLink = readEscaped(tags.href, record.href);
  readEscaped(tags.target, record.target);
  record.hasImage = appendFieldText(tree, item, tags.img, record.imageText);
  appendEscapedJsText(record.image, record.imageText);
  readEscaped(tags.comment, record.comment);
  readEscaped(tags.userData, record.userData);
  record.hasPersonalStyle = readEscaped(tags.style, record.personalStyle) && !record.personalStyle.empty();
  record.isFolder = !Tree::isNull(tree.firstChildNamed(item, tags.item));
}

}  // namespace tavrin::output
