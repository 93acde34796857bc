/*
 * Walks a menu document for the writers, either by node id in a native tree or by member calls on
 * any other object. visitMenuTree picks the native class when nativeTreeOf yields a tree, the
 * dispatch class otherwise. Neither class keeps a position, so callers carry the current node
 * themselves.
 */
#include "output/menu_tree.h"

#include "platform/automation/error.h"
#include "platform/xml/document.h"

namespace tavrin::output {

using platform::ObjectRef;
using platform::Value;

NativeMenuTree::Node NativeMenuTree::firstChildNamed(Node node, std::string_view name) const {
  if (isNull(node)) platform::raiseObjectRequired();
  return tree_.firstChildElement(node, name);
}

void NativeMenuTree::appendText(Node node, std::string& out) const {
  if (isNull(node)) platform::raiseObjectRequired();
  tree_.appendText(node, out);
}

NativeMenuTree::WantedNames NativeMenuTree::wanted(std::span<const std::string_view> names) const {
  // One zeroed byte per name in the document, so forEachWanted can use a name id directly as the
  // index.
  WantedNames result{.positionsByName = std::vector<std::uint8_t>(tree_.nameCount())};
  for (std::size_t position = 0; position < names.size(); ++position) {
    // A name the document lacks (the empty one among them) is never found.
    const Name name = tree_.findName(names[position]);
    if (name == Name::None) continue;
    // Or-ed in, since a name wanted twice shares one byte: at positions 0 and 2 it holds 1 | 4 =
    // 5, and one child then answers both.
    result.positionsByName[static_cast<std::size_t>(name)] |= std::uint8_t(1u << position);
    result.findable |= std::uint8_t(1u << position);
  }
  return result;
}

DispatchMenuTree::Node DispatchMenuTree::root() const {
  return platform::toObjectRef(platform::getProperty(document_, "documentElement"));
}

DispatchMenuTree::Node DispatchMenuTree::firstChildNamed(const Node& node, std::string_view name) const {
  return platform::toObjectRef(platform::callMethod(node, "selectSingleNode", name));
}

DispatchMenuTree::Node DispatchMenuTree::next(const Node& node) const {
  return platform::toObjectRef(platform::getProperty(node, "nextSibling"));
}

void DispatchMenuTree::appendText(const Node& node, std::string& out) const {
  out += platform::toText(platform::getProperty(node, "Text"));
}

const platform::xml::Tree* nativeTreeOf(const ObjectRef& document) {
  const platform::XmlDocument* native = platform::asNativeDocument(document);
  return native != nullptr ? &native->tree() : nullptr;
}

}  // namespace tavrin::output
