#pragma once
// The fields of one menu node as both writers read them: the popup arrays
// write them as a record, the menu bar derives its item record from them.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "menudata/tag_names.h"
#include "output/menu_tree.h"

namespace tavrin::output {

// In the order a document of another kind is asked for them.
enum class ItemField : std::uint8_t { Title, Href, Target, Img, Comment, UserData, Style };
inline constexpr std::size_t kItemFieldCount = 7;

struct ItemFields {
  // As read, by ItemField: into the tree where the text lies there in one
  // piece, else into `copies`; valid until the next read or a change of the tree.
  std::array<std::string_view, kItemFieldCount> texts;
  std::array<std::string, kItemFieldCount> copies;
  std::bitset<kItemFieldCount> present;  // the element exists, even when empty
  bool isFolder = false;                 // the node has a child element named by the item tag

  std::string_view text(ItemField field) const { return texts[static_cast<std::size_t>(field)]; }
  bool has(ItemField field) const { return present[static_cast<std::size_t>(field)]; }
};

// Reads the fields of node after node of one tree; the tag names are looked
// up once, and a native node's children are walked once for all of them.
template <class Tree>
class ItemFieldReader {
 public:
  ItemFieldReader(const Tree& tree, const menudata::TagNames& tags)
      : tree_(tree),
        names_{tags.title, tags.href, tags.target, tags.img, tags.comment, tags.userData, tags.style, tags.item},
        wanted_(tree.wanted(names_)) {}

  // The field text is that of the node's first child element of the field's
  // name, or empty when there is none. Returns the node's first child item
  // (a null node when it is no folder), where the popup of a folder begins.
  typename Tree::Node read(const typename Tree::Node& node, ItemFields& fields) const {
    fields.present.reset();
    fields.texts.fill({});
    typename Tree::Node firstItem = Tree::nullNode();
    tree_.forEachWanted(node, wanted_, [&](std::size_t position, const typename Tree::Node& found) {
      if (position == kItemFieldCount) {
        firstItem = found;
        return;
      }
      std::string_view& text = fields.texts[position];
      fields.present.set(position);
      if (tree_.textView(found, text)) return;
      std::string& copy = fields.copies[position];
      copy.clear();
      tree_.appendText(found, copy);
      text = copy;
    });
    fields.isFolder = !Tree::isNull(firstItem);
    return firstItem;
  }

 private:
  const Tree& tree_;
  const std::array<std::string_view, kItemFieldCount + 1> names_;  // the fields, then the item tag
  const typename Tree::WantedNames wanted_;
};

}  // namespace tavrin::output
