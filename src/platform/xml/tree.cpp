/*
 * Stores an XML tree in arrays: nodes addressed by index, names interned once, and character data
 * packed into one byte arena. An element can hold a text itself instead of having a child node for
 * it; the id of such a text is the element's id with kHeldTextBit set, and release turns it into a
 * real node once it must stand alone. Public methods first resolve an id to an index and a held
 * flag, then work on the arrays. The parser adds nodes through appendParsedElement and pending
 * values, page code through the create methods and appendChild. Unlinked nodes stay in the arena,
 * so their ids remain usable until clear.
 */
#include "platform/xml/tree.h"

#include <cstring>
#include <limits>
#include <utility>

#include "platform/automation/error.h"
#include "platform/text/fnv1a.h"
#include "platform/xml/name.h"

namespace tavrin::platform::xml {
namespace {

[[noreturn]] void raiseXml(std::uint32_t number, std::string description) {
  throw AutomationError(errsource::kXml, number, std::move(description));
}

// The message of a literal is built only once raised, out of the caller's way.
[[noreturn, gnu::cold, gnu::noinline]] void raiseXml(std::uint32_t number, const char* description) {
  raiseXml(number, std::string(description));
}

bool canHoldChildren(NodeType type) { return type == NodeType::Document || type == NodeType::Element; }


constexpr std::size_t kInitialNameTableSize = 64;
constexpr std::size_t kLargestNameId = (std::size_t{1} << 24) - 1;

}  // namespace

Tree::Tree() { clear(); }

void Tree::clear() {
  nodes_ = {};
  names_ = {};
  // Slot 0 is taken by NameId::None, so interned names start at 1 and None can mark a free entry
  // in the hash table.
  nameSlots_ = {NameSlot{}};
  nameTable_ = {};
  recentNames_ = {};
  movedTexts_ = {};
  values_ = {};
  values_.push_back('\0');
  pendingStart_ = 0;
  pending_ = false;
  // The document node goes in first, so a fresh tree has it at index 0.
  nodes_.push_back(Node{.head = headOf(NodeType::Document, NameId::None)});
}

void Tree::reserve(std::size_t nodes, std::size_t valueBytes) {
  try {
    nodes_.reserve(nodes_.size() + nodes);
    values_.reserve(values_.size() + valueBytes);
  } catch (const std::exception&) {
    // A failed reservation only means the arena grows step by step.
  }
}

std::size_t Tree::memoryBytes() const {
  // An estimate from capacities, not from use. Each moved text is counted as one hash node made of
  // a link, a key and a value.
  return sizeof(Tree) + nodes_.capacity() * sizeof(Node) + names_.capacity() +
         nameSlots_.capacity() * sizeof(NameSlot) + nameTable_.capacity() * sizeof(NameId) + values_.capacity() +
         movedTexts_.bucket_count() * sizeof(void*) + movedTexts_.size() * (sizeof(void*) + 2 * sizeof(NodeId));
}

void Tree::raiseUnknownNode(NodeId id) {
  if (id == kNoNode) raiseObjectRequired();
  raiseXml(errnum::kXmlBadNode, "The node does not belong to this document");
}

// Out of line, so that resolve stays small enough to inline: only page code moves held texts.
[[gnu::noinline]] NodeId Tree::movedText(NodeId element) const { return movedTexts_.find(element)->second; }

// Handles ids that carry kHeldTextBit. Say element 5 holds a text: the id 5 | kHeldTextBit gives 5
// with held set. If release later moves that text to node 9, the same id gives 9 and held is left
// untouched, so the caller must have cleared it. An id whose element neither holds a text nor has
// moved one raises an error.
NodeId Tree::resolveOutside(NodeId id, bool& held) const {
  if (id == kNoNode || (id & kHeldTextBit) == 0) raiseUnknownNode(id);
  const NodeId element = id & ~kHeldTextBit;
  if (element < nodes_.size()) {
    const Node& e = nodes_[element];
    if (e.has(kHeldTextMoved)) return movedText(element);
    if (e.has(kHoldsText)) {
      held = true;
      return element;
    }
  }
  raiseUnknownNode(id);
}

NodeType Tree::type(NodeId id) const {
  bool held;
  const NodeId n = resolve(id, held);
  return held ? NodeType::Text : nodes_[n].type();
}

std::string_view Tree::name(NodeId id) const {
  bool held;
  const NodeId n = resolve(id, held);
  return held ? std::string_view() : nameAt(nodes_[n].name());
}

std::string_view Tree::value(NodeId id) const {
  bool held;
  const Node& n = nodes_[resolve(id, held)];
  // For an element or the document, content is the index of the first child and must not be read
  // as a value offset.
  return held || isCharacterData(n.type()) ? valueAt(n.content) : std::string_view();
}

NodeId Tree::parent(NodeId id) const {
  bool held;
  const NodeId n = resolve(id, held);
  return held ? n : nodes_[n].parent;
}

NodeId Tree::firstChild(NodeId id) const {
  bool held;
  const NodeId n = resolve(id, held);
  if (held) return kNoNode;
  // A held text has no node, so its id is made up from the element's id on the spot.
  return nodes_[n].has(kHoldsText) ? n | kHeldTextBit : nodes_[n].firstChild();
}

NodeId Tree::lastChild(NodeId id) const {
  bool held;
  const NodeId n = resolve(id, held);
  if (held) return kNoNode;
  const Node& p = nodes_[n];
  if (p.has(kHoldsText)) return n | kHeldTextBit;
  const NodeId first = p.firstChild();
  // The first child's previousSibling points round to the last child, so no walk is needed.
  return first == kNoNode ? kNoNode : nodes_[first].previousSibling;
}

NodeId Tree::documentElement() const {
  // Comments and processing instructions can stand before the root element, so the first child is
  // not enough.
  for (NodeId child = nodes_[kDocumentNode].firstChild(); child != kNoNode; child = nodes_[child].nextSibling) {
    if (nodes_[child].type() == NodeType::Element) return child;
  }
  return kNoNode;
}

NodeId Tree::firstChildElement(NodeId id, std::string_view wanted) const {
  // The name is looked up once, so the search can compare ids instead of strings.
  return firstChildElement(id, findName(wanted));
}

void Tree::appendText(NodeId id, std::string& out) const {
  if (std::string_view text; textView(id, text)) {
    out.append(text);
    return;
  }
  const std::size_t start = out.size();
  // Leading white space is cut until something has been written, and trailing white space only at
  // the end, so inner blanks survive: the pieces "  a " and " b  " give "a  b". Measuring from
  // start leaves what the caller already had in out alone.
  const auto add = [&](std::uint32_t value) {
    std::string_view piece = valueAt(value);
    if (out.size() == start) {
      while (!piece.empty() && isXmlWhiteSpace(piece.front())) piece.remove_prefix(1);
    }
    out.append(piece);
  };
  // A node with children of its own, walked in pre-order over the parent
  // links, so depth costs no stack.
  bool held;
  const NodeId top = resolve(id, held);
  NodeId current = nodes_[top].firstChild();
  while (current != kNoNode) {
    const Node& n = nodes_[current];
    // Comments and processing instructions add nothing to the text of their parent.
    if (n.type() == NodeType::Text || n.type() == NodeType::CData || n.has(kHoldsText)) add(n.content);
    if (n.firstChild() != kNoNode) {
      current = n.firstChild();
      continue;
    }
    while (current != top && nodes_[current].nextSibling == kNoNode) current = nodes_[current].parent;
    // The climb stops either at a node with a next sibling or at top. Siblings of top itself are
    // outside the subtree, so reaching it ends the walk.
    current = current == top ? kNoNode : nodes_[current].nextSibling;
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
  // Plain indexes must stay below kHeldTextBit, or they would read as ids of held texts.
  if (nodes_.size() >= kHeldTextBit) raiseXml(errnum::kXmlBadNode, "The document cannot hold more nodes");
  nodes_.push_back(Node{.head = headOf(type, nodeName)});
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
  // Keeps the table at most half full, counting the reserved slot, so probing always meets a free
  // entry. With 32 names there are 33 slots, and 66 > 64 doubles the table to 128. An empty table
  // gets its first 64 entries here too.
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
  // The new id will equal the current slot count, so 16,777,215 itself is still allowed.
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
  // Looking up a name does not intern it, so queries for unknown names do not grow the tree. The
  // empty table must be caught here, as its mask would be meaningless.
  if (wanted.empty() || nameTable_.empty()) return NameId::None;
  const std::size_t mask = nameTable_.size() - 1;
  for (std::size_t index = fnv1a(wanted) & mask; nameTable_[index] != NameId::None; index = (index + 1) & mask) {
    if (nameAt(nameTable_[index]) == wanted) return nameTable_[index];
  }
  return NameId::None;
}

void Tree::growNameTable() {
  // The size starts at 64 and doubles, so it stays a power of two, which the mask depends on. The
  // entries are wiped and refilled from nameSlots_; ids do not change, so nodes need no update.
  nameTable_.assign(nameTable_.empty() ? kInitialNameTableSize : nameTable_.size() * 2, NameId::None);
  const std::size_t mask = nameTable_.size() - 1;
  for (std::size_t slot = 1; slot < nameSlots_.size(); ++slot) {
    const auto id = static_cast<NameId>(slot);
    // The stored names are all different, so the probe only looks for a free entry and compares
    // nothing.
    std::size_t index = fnv1a(nameAt(id)) & mask;
    while (nameTable_[index] != NameId::None) index = (index + 1) & mask;
    nameTable_[index] = id;
  }
}

std::string_view Tree::longValueAt(std::uint32_t offset) const {
  std::uint32_t length;
  // The length follows the marker byte at whatever offset that falls on, so it is copied out
  // rather than read through a pointer that may be misaligned.
  std::memcpy(&length, values_.data() + offset + 1, sizeof length);
  return std::string_view(values_.data() + offset + 1 + kLongLengthBytes, length);
}

std::uint32_t Tree::storeValue(std::string_view data) {
  appendPendingValue(data);
  return finishPendingValue();
}

// Cuts the arena back to where the pending value began, including its leading length byte. Does
// nothing when no value is pending.
void Tree::dropPendingValue() {
  if (!pending_) return;
  values_.truncate(pendingStart_);
  pending_ = false;
}

[[gnu::noinline]] void Tree::finishLongValue(std::size_t length) {
  // The character data of one node lies within 32-bit offsets.
  if (values_.size() + kLongLengthBytes > std::numeric_limits<std::uint32_t>::max()) {
    // The value is dropped before raising, so the error leaves no half-written run behind.
    dropPendingValue();
    raiseXml(errnum::kXmlBadNode, "The document is too large: its character data exceed 4 GiB");
  }
  // A length below kLongValue fits into the byte that already leads the value.
  if (length < kLongValue) {
    values_[pendingStart_] = static_cast<char>(length);
    return;
  }
  // The character data was written before its length was known. The marker goes into the leading
  // byte, and the insert shifts the data up to make room for the full length behind it.
  values_[pendingStart_] = static_cast<char>(kLongValue);
  const auto longLength = static_cast<std::uint32_t>(length);
  char bytes[kLongLengthBytes];
  std::memcpy(bytes, &longLength, sizeof bytes);
  values_.insert(pendingStart_ + 1, bytes, sizeof bytes);
}

NodeId Tree::createElement(std::string_view elementName) {
  if (const auto refusal = nameRefusal(elementName)) {
    raiseXml(errnum::kXmlInvalidName, "Invalid element name \"" + std::string(elementName) + "\": " + *refusal);
  }
  // The element starts detached; appendChild gives it a parent.
  return addNode(NodeType::Element, intern(elementName));
}

NodeId Tree::createCharacterData(NodeType type, std::string_view data, std::string_view target) {
  if (!isCharacterData(type)) raiseXml(errnum::kXmlBadNode, "Only character data can be created from a value");
  const NodeId created = addNode(type, intern(target));
  nodes_[created].content = storeValue(data);
  return created;
}

inline Tree::NameId Tree::internParsed(const char* parsedName) {
  // The name is not empty, so its second byte is there to read, if only as the NUL.
  const std::size_t first = static_cast<unsigned char>(parsedName[0]);
  const std::size_t second = static_cast<unsigned char>(parsedName[1]);
  // Mixes the first two bytes into a cache slot: for "ab" it is 0x61 ^ 0x188 ^ 0x6 = 495, modulo
  // the cache size. Names that share a slot replace each other.
  const std::size_t slot = (first ^ (second << 2) ^ (second >> 4)) % recentNames_.size();
  const RecentName& recent = recentNames_[slot];
  // Byte by byte, each read only after the byte before matched one that is
  // not the NUL, so nothing past the parsed name's end is read.
  for (std::size_t at = 0; recent.spelling[at] == parsedName[at]; ++at) {
    if (parsedName[at] == '\0') return recent.id;
  }
  return internParsedAfresh(parsedName, slot);
}

[[gnu::noinline]] Tree::NameId Tree::internParsedAfresh(const char* parsedName, std::size_t recentSlot) {
  // One pass over the name finds both its length and its hash.
  Fnv1a hash;
  std::size_t length = 0;
  // The hash must equal fnv1a of the whole name, because findName and growNameTable compute it
  // that way and would otherwise probe from another index.
  for (; parsedName[length] != '\0'; ++length) hash.add(parsedName[length]);
  const NameId id = intern(std::string_view(parsedName, length), hash.value());
  RecentName& recent = recentNames_[recentSlot];
  // Only a name that fits with its NUL is remembered, since the comparison in internParsed relies
  // on that NUL to stop. Longer names go through intern each time.
  if (length < sizeof recent.spelling) {
    recent.id = id;
    std::memcpy(recent.spelling, parsedName, length + 1);
  }
  return id;
}

NodeId Tree::appendParsedElement(NodeId parentId, const char* elementName) {
  // The name is not checked against the name rules here: the parser passes on names that expat has
  // already accepted.
  const NodeId element = addNode(NodeType::Element, internParsed(elementName));
  link(parentId, element);
  return element;
}

// Out of line, so that the common commit, a text its element holds, needs no stack frame.
[[gnu::noinline]] NodeId Tree::commitPendingNode(NodeId parentId, NodeType type, std::string_view target) {
  const NodeId created = addNode(type, intern(target));
  nodes_[created].content = finishPendingValue();
  // With kNoNode as parent the node stays detached.
  if (parentId != kNoNode) link(parentId, created);
  return created;
}

// Gives a held text a node of its own, as the element's first child. The move is recorded in
// movedTexts_ so that ids handed out for the held text go on working.
NodeId Tree::release(NodeId element) {
  const NodeId text = addNode(NodeType::Text, NameId::None);
  movedTexts_.emplace(element, text);
  // Taken only after addNode, which can move the node array.
  Node& e = nodes_[element];
  nodes_[text].content = e.content;
  // The value offset and the flag must both be gone before link runs, or link would release the
  // text again or take the offset for a child.
  e.content = kNoNode;
  e.head = (e.head & ~kHoldsText) | kHeldTextMoved;
  link(element, text);
  return text;
}

void Tree::appendChild(NodeId parentId, NodeId child) {
  bool parentHeld;
  bool childHeld;
  const NodeId p = resolve(parentId, parentHeld);
  NodeId c = resolve(child, childHeld);
  // The refusals all come before the first change, so a rejected call leaves the tree as it was.
  if (c == kDocumentNode) raiseXml(errnum::kXmlBadNode, "The document node cannot be appended to a node");
  if (parentHeld || !canHoldChildren(nodes_[p].type())) {
    raiseXml(errnum::kXmlBadNode, "Only an element or the document can hold children");
  }
  const NodeType childType = childHeld ? NodeType::Text : nodes_[c].type();
  if (p == kDocumentNode && childType == NodeType::Element) {
    const NodeId root = documentElement();
    // Appending the present root again is allowed and moves it behind its siblings.
    if (root != kNoNode && root != c) raiseXml(errnum::kXmlSecondRoot, "The document already has a root element");
  }
  // Without this test a node could end up below itself, and walks over the parent links would not
  // end. A held text has no children, so it needs no test.
  if (!childHeld && isSelfOrAncestor(c, p)) {
    raiseXml(errnum::kXmlBadNode, "A node cannot be appended to itself or to its own descendant");
  }
  // Only a real node can be unlinked and given another parent. If the text's own element is the
  // target, it simply becomes a normal last child.
  if (childHeld) c = release(c);
  unlink(c);
  link(p, c);
}

bool Tree::isSelfOrAncestor(NodeId candidate, NodeId id) const {
  if (candidate == id) return true;
  // Only a node with children is anyone's ancestor, so building downwards stays cheap at any depth.
  if (nodes_[candidate].firstChild() == kNoNode) return false;
  for (NodeId ancestor = nodes_[id].parent; ancestor != kNoNode; ancestor = nodes_[ancestor].parent) {
    if (ancestor == candidate) return true;
  }
  return false;
}

// Adds a detached child at the end in constant time. Siblings form a list whose first member
// points back to the last: after linking 3, 4 and 5, previousSibling is 5 for 3, 3 for 4 and 4 for
// 5, while nextSibling of 5 is kNoNode.
void Tree::link(NodeId parentId, NodeId child) {
  // A held text comes before the new child, so it must become a node first. This also has to
  // precede the references below, as release adds a node.
  if (nodes_[parentId].has(kHoldsText)) release(parentId);
  Node& p = nodes_[parentId];
  Node& c = nodes_[child];
  c.parent = parentId;
  c.nextSibling = kNoNode;
  // A parent holds no value, so its content is its first child.
  if (p.content == kNoNode) {
    p.content = child;
    c.previousSibling = child;
    return;
  }
  Node& first = nodes_[p.content];
  const NodeId last = first.previousSibling;
  nodes_[last].nextSibling = child;
  c.previousSibling = last;
  first.previousSibling = child;
}

void Tree::unlink(NodeId child) {
  Node& c = nodes_[child];
  // A node without a parent is already detached, so appendChild can call this for new nodes.
  if (c.parent == kNoNode) return;
  Node& p = nodes_[c.parent];
  const NodeId next = c.nextSibling;
  const NodeId previous = c.previousSibling;  // the last child when `child` is the first
  if (p.content == child) {
    p.content = next;
    // The new first child takes over the link to the last one. If it is the last itself, it then
    // points to itself, as link sets up for an only child.
    if (next != kNoNode) nodes_[next].previousSibling = previous;
  } else {
    nodes_[previous].nextSibling = next;
    // When the last child goes, there is no next node to correct; instead the first child's back
    // link moves to the new last.
    nodes_[next != kNoNode ? next : p.content].previousSibling = previous;
  }
  c.parent = c.previousSibling = c.nextSibling = kNoNode;
}

// Releasing a held text first keeps its id valid and makes content a child index, which the loop
// relies on. Each unlink moves content on to the next child until none is left.
void Tree::removeChildren(NodeId parentId) {
  // The old children stay in the arena, detached, for node objects that still refer to them.
  if (nodes_[parentId].has(kHoldsText)) release(parentId);
  while (nodes_[parentId].content != kNoNode) unlink(nodes_[parentId].content);
}

void Tree::setText(NodeId id, std::string_view newText) {
  bool held;
  NodeId n = resolve(id, held);
  // The text gets its own node, and from here on it is changed like other character data.
  if (held) n = release(n);
  const NodeType nodeType = nodes_[n].type();
  if (isCharacterData(nodeType)) {
    // The new value is added at the end of the arena. The old bytes are not reused; they stay
    // until clear.
    nodes_[n].content = storeValue(newText);
    return;
  }
  if (nodeType == NodeType::Document) raiseXml(errnum::kXmlBadNode, "The text of the document node cannot be set");
  removeChildren(n);
  // An empty text leaves the element with no children rather than with an empty text node. Other
  // text goes in as a pending value, the way the parser adds it.
  if (!newText.empty()) {
    appendPendingValue(newText);
    commitPendingValue(n, NodeType::Text);
  }
}

}  // namespace tavrin::platform::xml
