#include "output/menu_tree.h"

#include "platform/error.h"
#include "platform/xml/document.h"

namespace tavrin::output {

using platform::ObjectRef;
using platform::Value;

NativeMenuTree::Node NativeMenuTree::firstChildNamed(Node node, std::string_view name) const {
  if (isNull(node)) platform::raiseObjectRequired();
  return tree_.firstChildElement(node, name);
}

NativeMenuTree::Node NativeMenuTree::firstChildNamed(Node node, Name name) const {
  if (isNull(node)) platform::raiseObjectRequired();
  return tree_.firstChildElement(node, name);
}

NativeMenuTree::Node NativeMenuTree::next(Node node) const {
  if (isNull(node)) platform::raiseObjectRequired();
  return tree_.nextSibling(node);
}

void NativeMenuTree::appendText(Node node, std::string& out) const {
  if (isNull(node)) platform::raiseObjectRequired();
  tree_.appendText(node, out);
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
