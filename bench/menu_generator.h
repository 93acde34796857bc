#pragma once
// Menus of a chosen size, shaped like the menus of real sites, as XML and as text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::bench {

struct MenuShape {
  std::size_t items = 0;  // every item, folders included
  std::size_t topLevelFolders = 8;
  std::vector<std::size_t> depths{3};  // levels of each top-level folder's subtree, cycled over the folders
};

// A site page's menu: about 150 items in 3 levels under 8 top-level entries.
MenuShape typicalPageShape();
// `items` items under 8 top-level folders of 3 to 6 levels.
MenuShape scaledShape(std::size_t items);
// `items` top-level items and nothing below them: the widest menu bar, no popup arrays.
MenuShape flatShape(std::size_t items);

// One item of a menu, in document order.
struct MenuEntry {
  std::size_t level;  // 1 for a top-level item
  std::string_view title;
  std::string_view href;
};

// Exactly shape.items entries, in document order. Every list is as even as
// the budget allows and no list holds more than 1,000 entries.
void forEachMenuEntry(const MenuShape& shape, const std::function<void(const MenuEntry&)>& visit);

// The menu as an XML document with the default element names.
std::string xmlMenu(const MenuShape& shape);
// The menu in the text format, ";" between fields, CR LF after every line.
std::string textMenu(const MenuShape& shape);
// `depth` folders, each the only child of the one before, as XML.
std::string nestedChainXml(std::size_t depth);

}  // namespace tavrin::bench
