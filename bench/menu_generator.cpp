/*
 * Builds menus of a given size by arithmetic alone, so equal shapes give equal menus.
 * forEachMenuEntry shares the items among the top-level folders, and EntryWalk splits each share
 * further down, visiting a folder before its children. xmlMenu and textMenu are visitors over that
 * walk, while nestedChainXml writes its single chain directly.
 */
#include "menu_generator.h"

#include <algorithm>
#include <stdexcept>

namespace tavrin::bench {
namespace {

constexpr std::size_t kLongestList = 1000;

// The smallest c with c^levels >= budget: that many children per folder
// spread the budget evenly over the levels still available.
std::size_t evenFanOut(std::size_t budget, std::size_t levels) {
  // `levels` must not be 0 for a budget above 1, since no c would ever reach it; children() rules
  // that out first. For 18 items in 2 levels, 4 gives only 16, so the answer is 5.
  std::size_t fanOut = 1;
  const auto reaches = [&](std::size_t c) {
    std::size_t power = 1;
    for (std::size_t i = 0; i < levels && power < budget; ++i) power *= c;
    return power >= budget;
  };
  while (!reaches(fanOut)) ++fanOut;
  return fanOut;
}

class EntryWalk {
 public:
  explicit EntryWalk(const std::function<void(const MenuEntry&)>& visit) : visit_(visit) {}

  // One item at `level` with `budget` items below it, in at most `levelsBelow` levels.
  void item(std::size_t level, std::size_t number, std::size_t budget, std::size_t levelsBelow) {
    // Cuts off what the previous sibling's subtree left on the path, keeping just the ancestors:
    // after 1.2.3, item 3 at level 2 makes the path 1.3, giving "Item 1.3" and "/site/1/3.asp".
    path_.resize(level - 1);
    path_.push_back(number);
    title_ = "Item";
    href_ = "/site";
    for (std::size_t i = 0; i < path_.size(); ++i) {
      title_ += (i == 0 ? ' ' : '.') + std::to_string(path_[i]);
      href_ += '/' + std::to_string(path_[i]);
    }
    href_ += ".asp";
    // The entry holds views of title_ and href_, which the children overwrite, so a visitor must
    // copy what it wants to keep.
    visit_({level, title_, href_});
    children(level + 1, budget, levelsBelow);
  }

 private:
  void children(std::size_t level, std::size_t budget, std::size_t levelsBelow) {
    // Tested before the level check, so an item on the deepest level may have an empty budget;
    // flatShape depends on this.
    if (budget == 0) return;
    if (levelsBelow == 0) throw std::invalid_argument("menu shape: items left over below the deepest level");
    const std::size_t count = levelsBelow == 1 ? budget : std::min(budget, evenFanOut(budget, levelsBelow));
    if (count > kLongestList) throw std::invalid_argument("menu shape: a list would exceed 1,000 items");
    const std::size_t below = budget - count;
    for (std::size_t i = 0; i < count; ++i) {
      // The first `below % count` children take one extra item. A budget of 18 over 2 levels gives
      // 5 children and leaves 13, shared as 3, 3, 3, 2, 2.
      const std::size_t share = below / count + (i < below % count ? 1 : 0);
      item(level, i + 1, share, levelsBelow - 1);
    }
  }

  const std::function<void(const MenuEntry&)>& visit_;
  std::vector<std::size_t> path_;
  std::string title_;
  std::string href_;
};

void appendElement(std::string& out, std::string_view name, std::string_view text) {
  out.append("<").append(name).append(">").append(text).append("</").append(name).append(">");
}

}  // namespace

MenuShape typicalPageShape() { return {.items = 150, .topLevelFolders = 8, .depths = {3}}; }

MenuShape scaledShape(std::size_t items) { return {.items = items, .topLevelFolders = 8, .depths = {3, 4, 5, 6}}; }

MenuShape flatShape(std::size_t items) { return {.items = items, .topLevelFolders = items, .depths = {1}}; }

void forEachMenuEntry(const MenuShape& shape, const std::function<void(const MenuEntry&)>& visit) {
  if (shape.items < shape.topLevelFolders || shape.depths.empty()) {
    throw std::invalid_argument("menu shape: fewer items than top-level folders");
  }
  EntryWalk walk(visit);
  const std::size_t below = shape.items - shape.topLevelFolders;
  for (std::size_t i = 0; i < shape.topLevelFolders; ++i) {
    const std::size_t budget = below / shape.topLevelFolders + (i < below % shape.topLevelFolders ? 1 : 0);
    walk.item(1, i + 1, budget, shape.depths[i % shape.depths.size()] - 1);
  }
}

std::string xmlMenu(const MenuShape& shape) {
  std::string xml = "<TREE>";
  std::size_t open = 0;  // items whose end tag is still to come
  forEachMenuEntry(shape, [&](const MenuEntry& entry) {
    // Closes items until only the ancestors stay open: a level 2 entry after a level 3 one closes
    // two. This needs levels to rise by at most one at a time.
    for (; open >= entry.level; --open) xml.append("</ITEM>");
    xml.append("<ITEM>");
    appendElement(xml, "TITLE", entry.title);
    appendElement(xml, "HREF", entry.href);
    ++open;
  });
  for (; open > 0; --open) xml.append("</ITEM>");
  return xml.append("</TREE>");
}

std::string textMenu(const MenuShape& shape) {
  std::string text;
  forEachMenuEntry(shape, [&](const MenuEntry& entry) {
    text.append(std::to_string(entry.level)).append(";").append(entry.title).append(";").append(entry.href);
    text.append("\r\n");
  });
  return text;
}

std::string nestedChainXml(std::size_t depth) {
  std::string xml = "<TREE>";
  // Writes depth + 1 items, the last being the leaf inside the innermost folder.
  for (std::size_t level = 1; level <= depth + 1; ++level) {
    const std::string number = std::to_string(level);
    xml.append("<ITEM>");
    appendElement(xml, "TITLE", "Level " + number);
    appendElement(xml, "HREF", "/level/" + number + ".asp");
  }
  for (std::size_t level = 0; level <= depth; ++level) xml.append("</ITEM>");
  return xml.append("</TREE>");
}

}  // namespace tavrin::bench
