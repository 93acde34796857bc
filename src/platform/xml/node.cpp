/*
 * Gives XML nodes their automation members, found by name. The small functions that take an
 * XmlNodeHandle do the work, and the member templates around them check the argument count and
 * fetch the handle from Self, so node and document objects share one list of bindings. Reads go
 * through the tree holder's read() and changes through its write(). Members that lead to another
 * node pass its id to nodeObject, which carries the tree and document of the starting handle
 * along.
 */
#include "platform/xml/node.h"

#include <string>

#include "platform/automation/error.h"
#include "platform/xml/document.h"
#include "platform/xml/markup.h"

namespace tavrin::platform {
namespace {

using xml::NodeType;

// A node object's handle; the document builds its own on each call.
template <class Self>
decltype(auto) handleOf(Object& self) {
  // The cast is unchecked, so bindings made for one Self must only go into the dispatch table of
  // that class.
  return static_cast<Self&>(self).handle();
}

std::string nodeName(const xml::Tree& tree, xml::NodeId id) {
  switch (tree.type(id)) {
    case NodeType::Document: return "#document";
    case NodeType::Text: return "#text";
    case NodeType::CData: return "#cdata-section";
    case NodeType::Comment: return "#comment";
    case NodeType::Element:
    case NodeType::ProcessingInstruction: break;
  }
  return std::string(tree.name(id));
}

// The node behind an argument, which must be a node of the same tree.
xml::NodeId nodeArgument(const XmlNodeHandle& into, const Value& argument) {
  const ObjectRef object = toObject(argument);
  const xml::CopyOnWriteTree* tree = nullptr;
  xml::NodeId id = xml::kNoNode;
  if (const auto* node = dynamic_cast<const XmlNode*>(object.get())) {
    tree = node->handle().tree.get();
    id = node->handle().id;
  } else if (const auto* document = dynamic_cast<const XmlDocument*>(object.get())) {
    // A document argument stands for the tree it holds now, not for one it held earlier.
    tree = document->treeHolder().get();
    id = xml::kDocumentNode;
  } else {
    throw AutomationError(errsource::kXml, errnum::kXmlBadNode, "The argument is not a node of an XML document");
  }
  // Ids are indexes into one tree: id 7 of another tree would silently name an unrelated node
  // here. The holders are compared, not their contents.
  if (tree != into.tree.get()) {
    throw AutomationError(errsource::kXml, errnum::kXmlBadNode, "The node belongs to another document");
  }
  return id;
}

Value readNodeName(const XmlNodeHandle& node) { return Value(nodeName(node.tree->read(), node.id)); }

Value readMarkup(const XmlNodeHandle& node) {
  std::string markup;
  xml::appendMarkup(node.tree->read(), node.id, markup);
  return Value(std::move(markup));
}

Value readFirstChild(const XmlNodeHandle& node) { return nodeObject(node, node.tree->read().firstChild(node.id)); }

Value readNextSibling(const XmlNodeHandle& node) { return nodeObject(node, node.tree->read().nextSibling(node.id)); }

Value readParentNode(const XmlNodeHandle& node) { return nodeObject(node, node.tree->read().parent(node.id)); }

Value selectSingleNode(const XmlNodeHandle& node, const Value& name) {
  // The text is looked up whole as one element name; no path syntax is parsed.
  return nodeObject(node, node.tree->read().firstChildElement(node.id, toText(name)));
}

Value appendChild(const XmlNodeHandle& node, const Value& child) {
  node.tree->write().appendChild(node.id, nodeArgument(node, child));
  // The caller gets back the very object it passed in, not a new one for the same node.
  return child;
}

template <class Self, Value (*Read)(const XmlNodeHandle&)>
Value propertyMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  return Read(handleOf<Self>(self));
}

template <class Self, Value (*Run)(const XmlNodeHandle&, const Value&)>
Value oneArgumentMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Run(handleOf<Self>(self), args[0]);
}

template <class Self>
Value textMember(Object& self, MemberKind kind, Args args) {
  // With decltype(auto) this is a reference to a node's stored handle, but a local copy for a
  // document, whose handle is built on the call.
  decltype(auto) node = handleOf<Self>(self);
  if (kind == kPut) {
    expectArgCount(args, 1, 1);
    node.tree->write().setText(node.id, toText(args[0]));
    return Value();
  }
  expectArgCount(args, 0, 0);
  return Value(node.tree->read().text(node.id));
}

}  // namespace

ObjectRef nodeObject(const XmlNodeHandle& from, xml::NodeId id) {
  if (id == xml::kNoNode) return nullptr;
  // Each call makes a new object, so two reads of the same node give different objects with equal
  // handles.
  if (id != xml::kDocumentNode) return std::make_shared<XmlNode>(XmlNodeHandle{from.tree, id, from.document});
  // The document node is the document object itself, while that still holds this tree.
  if (auto document = from.document.lock(); document && document->treeHolder() == from.tree) return document;
  // The document object is gone or holds another tree by now. A new one around the old tree lets
  // parentNode still reach the top from an old node.
  return std::make_shared<XmlDocument>(from.tree);
}

const DispatchTable& XmlNode::members() const {
  // Built on the first call and then shared by all XmlNode objects.
  static const DispatchTable table(nodeMemberBindings<XmlNode>());
  return table;
}

template <class Self>
std::vector<MemberBinding> nodeMemberBindings() {
  return {
      {"nodeName", kGet, &propertyMember<Self, &readNodeName>},
      {"xml", kGet, &propertyMember<Self, &readMarkup>},
      {"Text", kGet | kPut, &textMember<Self>},
      {"firstChild", kGet, &propertyMember<Self, &readFirstChild>},
      {"nextSibling", kGet, &propertyMember<Self, &readNextSibling>},
      {"parentNode", kGet, &propertyMember<Self, &readParentNode>},
      {"selectSingleNode", kCall, &oneArgumentMember<Self, &selectSingleNode>},
      {"appendChild", kCall, &oneArgumentMember<Self, &appendChild>},
  };
}

// The template is defined in this source file only, so each Self used elsewhere needs its
// instantiation here to link.
template std::vector<MemberBinding> nodeMemberBindings<XmlNode>();
template std::vector<MemberBinding> nodeMemberBindings<XmlDocument>();

}  // namespace tavrin::platform
