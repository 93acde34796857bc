#pragma once
// What the menu bar knows about one top-level item, derived from its fields.

#include <cstdint>
#include <string>

#include "output/item_fields.h"
#include "output/item_kinds.h"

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

  // Replaces every text and flag by those of `fields`, keeping the buffers.
  // The folder number is left to the caller, which counts the folders of the bar.
  void assign(const ItemFields& fields);
};

ItemKind kindOf(const ItemRecord& record);

}  // namespace tavrin::output
