#include "platform/xml/tree.h"

#include <limits>
#include <utility>

#include "platform/error.h"
#include "platform/fnv1a.h"
#include "platform/xml/name.h"

namespace tavrin::platform::xml {
namespace {

[[noreturn]] void raiseXml(std::uint32_t number, std::string description) {
  throw AutomationError(errsource::kXml, number, std::move(description));
}

bool isCharacterData(NodeType type) {
  return type == NodeType::Text || type == NodeType::CData || type == NodeType::Comment ||
         type == NodeType::ProcessingInstruction;
}

bool canHoldChildren(NodeType type) { return type == NodeType::Document || type == NodeType::Element; }

constexpr std::size_t kInitialNameTableSize = 64;
constexpr std::size_t kLargestNameId = (std::size_t{1} << 24) - 1;

}  // namespace

Tree::Tree() { clear(); }

void Tree::clear() {
  nodes_ = {};
  names_ = {};
  nameSlots_ = {NameSlot{}};
  nameTable_ = {};
  values_ = {};
  pendingStart_ = 0;
  nodes_.push_back(Node{.type = NodeType::Document});
}

void Tree::reserve(std::size_t nodes, std::size_t valueBytes) {
  try {
    nodes_.reserve(nodes_.size() + nodes);
    values_.reserve(values_.size() + valueBytes);
  } catch (const std::exception&) {
    // A failed reservation only means the arena grows step by step.
  }
}

void Tree::raiseUnknownNode(NodeId id) {
  if (id == kNoNode) raiseObjectRequired();
  raiseXml(errnum::kXmlBadNode, "The node does not belong to this document");
}

NodeType Tree::type(NodeId id) const { return node(id).type; }

std::string_view Tree::name(NodeId id) const { return nameAt(node(id).name); }

std::string_view Tree::value(NodeId id) const {
  const Node& n = node(id);
  return std::string_view(values_).substr(n.valueOffset, n.valueLength);
}

NodeId Tree::parent(NodeId id) const { return node(id).parent; }
NodeId Tree::firstChild(NodeId id) const { return node(id).firstChild; }
NodeId Tree::lastChild(NodeId id) const { return node(id).lastChild; }
NodeId Tree::nextSibling(NodeId id) const { return node(id).nextSibling; }

NodeId Tree::documentElement() const {
  for (NodeId child = nodes_[kDocumentNode].firstChild; child != kNoNode; child = nodes_[child].nextSibling) {
    if (nodes_[child].type == NodeType::Element) return child;
  }
  return kNoNode;
}

NodeId Tree::firstChildElement(NodeId id, std::string_view wanted) const {
  return firstChildElement(id, findName(wanted));
}

NodeId Tree::firstChildElement(NodeId id, NameId wanted) const {
  const NodeId first = node(id).firstChild;
  if (wanted == NameId::None) return kNoNode;
  for (NodeId child = first; child != kNoNode; child = nodes_[child].nextSibling) {
    const Node& n = nodes_[child];
    if (n.name == wanted && n.type == NodeType::Element) return child;
  }
  return kNoNode;
}

void Tree::appendText(NodeId id, std::string& out) const {
  const std::size_t start = out.size();
  const auto add = [&](const Node& n) {
    std::string_view piece = std::string_view(values_).substr(n.valueOffset, n.valueLength);
    if (out.size() == start) {
      while (!piece.empty() && isXmlWhiteSpace(piece.front())) piece.remove_prefix(1);
    }
    out.append(piece);
  };
  const Node& top = node(id);
  if (isCharacterData(top.type)) {
    add(top);
  } else {
    // Pre-order walk over the parent links, so depth costs no stack.
    NodeId current = top.firstChild;
    while (current != kNoNode) {
      const Node& n = nodes_[current];
      if (n.type == NodeType::Text || n.type == NodeType::CData) add(n);
      if (n.firstChild != kNoNode) {
        current = n.firstChild;
        continue;
      }
      while (current != id && nodes_[current].nextSibling == kNoNode) current = nodes_[current].parent;
      current = current == id ? kNoNode : nodes_[current].nextSibling;
    }
  }
  std::size_t end = out.size();
  while (end > start && isXmlWhiteSpace(out[end - 1])) --end;
  out.resize(end);
}

std::string Tree::text(NodeId id) const {
  std::string out;
  appendText(id, out);
  return out;
}

NodeId Tree::addNode(NodeType type, NameId nodeName) {
  if (nodes_.size() >= kNoNode) raiseXml(errnum::kXmlBadNode, "The document cannot hold more nodes");
  nodes_.push_back(Node{.type = type, .name = nodeName});
  return static_cast<NodeId>(nodes_.size() - 1);
}

std::string_view Tree::nameAt(NameId id) const {
  const NameSlot& slot = nameSlots_[static_cast<std::size_t>(id)];
  return std::string_view(names_).substr(slot.offset, slot.length);
}

Tree::NameId Tree::intern(std::string_view nodeName) {
  return nodeName.empty() ? NameId::None : intern(nodeName, fnv1a(nodeName));
}

Tree::NameId Tree::intern(std::string_view nodeName, std::size_t hash) {
  if (nameSlots_.size() * 2 > nameTable_.size()) growNameTable();
  const std::size_t mask = nameTable_.size() - 1;
  std::size_t index = hash & mask;
  for (; nameTable_[index] != NameId::None; index = (index + 1) & mask) {
    if (nameAt(nameTable_[index]) == nodeName) return nameTable_[index];
  }
  // Name offsets and lengths are 32 bits wide, name ids 24.
  if (names_.size() + nodeName.size() > std::numeric_limits<std::uint32_t>::max()) {
    raiseXml(errnum::kXmlBadNode, "The document is too large: its names exceed 4 GiB");
  }
  if (nameSlots_.size() > kLargestNameId) {
    raiseXml(errnum::kXmlBadNode, "The document is too large: it has more than 16,777,215 distinct names");
  }
  nameSlots_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(nodeName.size())});
  names_.append(nodeName);
  const auto id = static_cast<NameId>(nameSlots_.size() - 1);
  nameTable_[index] = id;
  return id;
}

Tree::NameId Tree::findName(std::string_view wanted) const {
  if (wanted.empty() || nameTable_.empty()) return NameId::None;
  const std::size_t mask = nameTable_.size() - 1;
  for (std::size_t index = fnv1a(wanted) & mask; nameTable_[index] != NameId::None; index = (index + 1) & mask) {
    if (nameAt(nameTable_[index]) == wanted) return nameTable_[index];
  }
  return NameId::None;
}

void Tree::growNameTable() {
  nameTable_.assign(nameTable_.empty() ? kInitialNameTableSize : nameTable_.size() * 2, NameId::None);
  const std::size_t mask = nameTable_.size() - 1;
  for (std::size_t slot = 1; slot < nameSlots_.size(); ++slot) {
    const auto id = static_cast<NameId>(slot);
    std::size_t index = fnv1a(nameAt(id)) & mask;
    while (nameTable_[index] != NameId::None) index = (index + 1) & mask;
    nameTable_[index] = id;
  }
}

void Tree::setValue(Node& n, std::size_t offset, std::size_t length) {
  if (offset + length > std::numeric_limits<std::uint32_t>::max()) {
    raiseXml(errnum::kXmlBadNode, "The document is too large: its character data exceed 4 GiB");
  }
  n.valueOffset = static_cast<std::uint32_t>(offset);
  n.valueLength = static_cast<std::uint32_t>(length);
}

NodeId Tree::createElement(std::string_view elementName) {
  if (const auto refusal = nameRefusal(elementName)) {
    raiseXml(errnum::kXmlInvalidName, "Invalid element name \"" + std::string(elementName) + "\": " + *refusal);
  }
  return addNode(NodeType::Element, intern(elementName));
}

NodeId Tree::createCharacterData(NodeType type, std::string_view data, std::string_view target) {
  if (!isCharacterData(type)) raiseXml(errnum::kXmlBadNode, "Only character data can be created from a value");
  appendPendingValue(data);
  return commitPendingValue(kNoNode, type, target);
}

NodeId Tree::appendParsedElement(NodeId parentId, const char* elementName) {
  // One pass over the name finds both its length and its hash.
  Fnv1a hash;
  std::size_t length = 0;
  for (; elementName[length] != '\0'; ++length) hash.add(elementName[length]);
  const NodeId element = addNode(NodeType::Element, intern(std::string_view(elementName, length), hash.value()));
  link(parentId, element);
  return element;
}

NodeId Tree::commitPendingValue(NodeId parentId, NodeType type, std::string_view target) {
  const NodeId created = addNode(type, intern(target));
  setValue(nodes_[created], pendingStart_, values_.size() - pendingStart_);
  pendingStart_ = values_.size();
  if (parentId != kNoNode) link(parentId, created);
  return created;
}

void Tree::appendChild(NodeId parentId, NodeId child) {
  const Node& p = node(parentId);
  const Node& c = node(child);
  if (child == kDocumentNode) raiseXml(errnum::kXmlBadNode, "The document node cannot be appended to a node");
  if (!canHoldChildren(p.type)) raiseXml(errnum::kXmlBadNode, "Only an element or the document can hold children");
  if (parentId == kDocumentNode && c.type == NodeType::Element) {
    const NodeId root = documentElement();
    if (root != kNoNode && root != child) raiseXml(errnum::kXmlSecondRoot, "The document already has a root element");
  }
  if (isSelfOrAncestor(child, parentId)) {
    raiseXml(errnum::kXmlBadNode, "A node cannot be appended to itself or to its own descendant");
  }
  unlink(child);
  link(parentId, child);
}

bool Tree::isSelfOrAncestor(NodeId candidate, NodeId id) const {
  if (candidate == id) return true;
  // Only a node with children is anyone's ancestor, so building downwards stays cheap at any depth.
  if (nodes_[candidate].firstChild == kNoNode) return false;
  for (NodeId ancestor = nodes_[id].parent; ancestor != kNoNode; ancestor = nodes_[ancestor].parent) {
    if (ancestor == candidate) return true;
  }
  return false;
}

void Tree::link(NodeId parentId, NodeId child) {
  Node& p = nodes_[parentId];
  Node& c = nodes_[child];
  c.parent = parentId;
  c.previousSibling = p.lastChild;
  c.nextSibling = kNoNode;
  if (p.lastChild == kNoNode) {
    p.firstChild = child;
  } else {
    nodes_[p.lastChild].nextSibling = child;
  }
  p.lastChild = child;
}

void Tree::unlink(NodeId child) {
  Node& c = nodes_[child];
  if (c.parent == kNoNode) return;
  Node& p = nodes_[c.parent];
  if (c.previousSibling == kNoNode) {
    p.firstChild = c.nextSibling;
  } else {
    nodes_[c.previousSibling].nextSibling = c.nextSibling;
  }
  if (c.nextSibling == kNoNode) {
    p.lastChild = c.previousSibling;
  } else {
    nodes_[c.nextSibling].previousSibling = c.previousSibling;
  }
  c.parent = c.previousSibling = c.nextSibling = kNoNode;
}

void Tree::removeChildren(NodeId parentId) {
  // The old children stay in the arena, detached, for node objects that still refer to them.
  while (nodes_[parentId].firstChild != kNoNode) unlink(nodes_[parentId].firstChild);
}

void Tree::setText(NodeId id, std::string_view newText) {
  const NodeType nodeType = node(id).type;
  if (isCharacterData(nodeType)) {
    const std::size_t offset = values_.size();
    values_.append(newText);
    pendingStart_ = values_.size();
    setValue(nodes_[id], offset, newText.size());
    return;
  }
  if (nodeType == NodeType::Document) raiseXml(errnum::kXmlBadNode, "The text of the document node cannot be set");
  removeChildren(id);
  if (!newText.empty()) {
    appendPendingValue(newText);
    commitPendingValue(id, NodeType::Text);
  }
}

}  // namespace tavrin::platform::xml
