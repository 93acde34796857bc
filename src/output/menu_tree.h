#pragma once
// Read access to a menu document, two ways: straight through the native tree,
// or through the named members of any object that offers documentElement,
// selectSingleNode, nextSibling and Text. Both raise the same errors, so the
// writers behave alike whichever kind of document the page handed in.

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/xml/tree.h"

namespace tavrin::output {

// The native path: no member lookup and no allocation per node.
class NativeMenuTree {
 public:
  using Node = platform::xml::NodeId;
  // A name looked up once in the document, for a writer that asks for it at every node.
  using Name = platform::xml::Tree::NameId;

  // A writer asks every node for the same few child elements (the fields of
  // an item), at most eight, each known by its position in the list. For each
  // name of the document, one bit for every position of the wanted list that
  // it fills, so one pass over a node's children finds them all.
  struct WantedNames {
    std::vector<std::uint8_t> positionsByName;
    // The positions whose name the document has at all: a walk stops once
    // these are found, instead of running through every child of a folder
    // in search of a name no element bears.
    std::uint8_t findable = 0;
  };

  explicit NativeMenuTree(const platform::xml::Tree& tree) : tree_(tree) {}

  // The root element, or a null node when the document has none.
  Node root() const { return tree_.documentElement(); }
  Name name(std::string_view text) const { return tree_.findName(text); }
  // The first child element named `name`; a null `node` raises Object required.
  Node firstChildNamed(Node node, std::string_view name) const;
  Node firstChildNamed(Node node, Name name) const {
    if (isNull(node)) platform::raiseObjectRequired();
    return tree_.firstChildElement(node, name);
  }
  Node next(Node node) const {
    if (isNull(node)) platform::raiseObjectRequired();
    return tree_.nextSibling(node);
  }
  static bool isNull(Node node) { return node == platform::xml::kNoNode; }
  static Node nullNode() { return platform::xml::kNoNode; }
  // Appends the Text of `node` to `out`.
  void appendText(Node node, std::string& out) const;
  // The Text of `node` as a view into the tree, when it lies there in one piece.
  bool textView(Node node, std::string_view& text) const { return tree_.textView(node, text); }

  WantedNames wanted(std::span<const std::string_view> names) const;
  // Calls visit(position, child) for every position of `wanted` that the
  // node has a child element for, with the first child element of that
  // name, in the children's order.
  template <class Visit>
  void forEachWanted(Node node, const WantedNames& wanted, Visit&& visit) const {
    if (isNull(node)) platform::raiseObjectRequired();
    std::uint8_t missing = wanted.findable;
    if (missing == 0) return;
    tree_.forEachChildElement(node, [&](Node child, Name name) {
      const auto index = static_cast<std::size_t>(name);
      if (index >= wanted.positionsByName.size()) return true;
      unsigned hits = wanted.positionsByName[index] & missing;
      missing &= static_cast<std::uint8_t>(~hits);
      for (; hits != 0; hits &= hits - 1) visit(static_cast<std::size_t>(std::countr_zero(hits)), child);
      return missing != 0;
    });
  }

 private:
  const platform::xml::Tree& tree_;
};

// The named-member path, for documents of any other kind.
class DispatchMenuTree {
 public:
  using Node = platform::ObjectRef;
  using Name = std::string_view;

  explicit DispatchMenuTree(platform::ObjectRef document) : document_(std::move(document)) {}

  Node root() const;
  Name name(std::string_view text) const { return text; }
  Node firstChildNamed(const Node& node, std::string_view name) const;
  Node next(const Node& node) const;
  static bool isNull(const Node& node) { return node == nullptr; }
  static Node nullNode() { return nullptr; }
  void appendText(const Node& node, std::string& out) const;
  // Every Text is a new string here.
  static bool textView(const Node&, std::string_view&) { return false; }

  // Each name is asked for at its turn, so the document sees the calls in list order.
  using WantedNames = std::span<const std::string_view>;
  WantedNames wanted(std::span<const std::string_view> names) const { return names; }
  template <class Visit>
  void forEachWanted(const Node& node, WantedNames wanted, Visit&& visit) const {
    for (std::size_t position = 0; position < wanted.size(); ++position) {
      if (const Node found = firstChildNamed(node, wanted[position]); !isNull(found)) visit(position, found);
    }
  }

 private:
  platform::ObjectRef document_;
};

// The native tree behind `document`, or nullptr for any other object.
const platform::xml::Tree* nativeTreeOf(const platform::ObjectRef& document);

// Calls `visit` with the fastest view of the document that serves.
template <class Visitor>
decltype(auto) visitMenuTree(const platform::ObjectRef& document, Visitor&& visit) {
  if (const platform::xml::Tree* tree = nativeTreeOf(document)) return visit(NativeMenuTree(*tree));
  return visit(DispatchMenuTree(document));
}

}  // namespace tavrin::output
