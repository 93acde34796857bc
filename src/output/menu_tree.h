#pragma once
// Read access to a menu document, two ways: straight through the native tree,
// or through the named members of any object that offers documentElement,
// selectSingleNode, nextSibling and Text. Both raise the same errors, so the
// writers behave alike whichever kind of document the page handed in.

#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/xml/tree.h"

namespace tavrin::output {

// The native path: no member lookup and no allocation per node.
class NativeMenuTree {
 public:
  using Node = platform::xml::NodeId;
  // A name looked up once in the document, for a writer that asks for it at every node.
  using Name = platform::xml::Tree::NameId;

  explicit NativeMenuTree(const platform::xml::Tree& tree) : tree_(tree) {}

  // The root element, or a null node when the document has none.
  Node root() const { return tree_.documentElement(); }
  Name name(std::string_view text) const { return tree_.findName(text); }
  // The first child element named `name`; a null `node` raises Object required.
  Node firstChildNamed(Node node, std::string_view name) const;
  Node firstChildNamed(Node node, Name name) const;
  Node next(Node node) const;
  static bool isNull(Node node) { return node == platform::xml::kNoNode; }
  // Appends the Text of `node` to `out`.
  void appendText(Node node, std::string& out) const;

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
  void appendText(const Node& node, std::string& out) const;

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

// The field text of an item: the Text of its first child element named `tag`.
// Appends nothing when there is none; says whether the element exists.
template <class Tree, class Name>
bool appendFieldText(const Tree& tree, const typename Tree::Node& item, const Name& tag, std::string& out) {
  const typename Tree::Node field = tree.firstChildNamed(item, tag);
  if (Tree::isNull(field)) return false;
  tree.appendText(field, out);
  return true;
}

}  // namespace tavrin::output
