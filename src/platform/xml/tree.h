#pragma once
// The native XML tree: nodes live in one arena owned by the document, linked by
// index, so building, walking and freeing never recurse, whatever the depth.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xml/arena_array.h"

namespace tavrin::platform::xml {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;
inline constexpr NodeId kDocumentNode = 0;

enum class NodeType : std::uint8_t { Document, Element, Text, CData, Comment, ProcessingInstruction };

// The white space of XML: text made only of these is dropped, and Text trims them.
// A byte of text is mostly above the space: one comparison tells.
constexpr bool isXmlWhiteSpace(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

constexpr std::string_view trimXmlWhiteSpace(std::string_view text) {
  while (!text.empty() && isXmlWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool isCharacterData(NodeType type) {
  return type == NodeType::Text || type == NodeType::CData || type == NodeType::Comment ||
         type == NodeType::ProcessingInstruction;
}

// Every accessor taking a NodeId raises "Object required" for kNoNode, as a
// member call on Nothing would, and an AutomationError for an id the tree
// never handed out.
//
// An element whose only child is a text node holds that text itself, as most
// elements of a menu do; the text node has an id of its own all the same
// (the element's id with the top bit set), and becomes a node in the arena as
// soon as anything changes the element or the text.
class Tree {
 public:
  Tree();

  // Drops every node but the (now empty) document node and frees their memory.
  void clear();

  NodeType type(NodeId node) const;
  // Element name or processing-instruction target; empty for other nodes.
  std::string_view name(NodeId node) const;
  // Character data of a text, CDATA, comment or processing-instruction node.
  std::string_view value(NodeId node) const;

  NodeId parent(NodeId node) const;
  NodeId firstChild(NodeId node) const;
  NodeId lastChild(NodeId node) const;
  NodeId nextSibling(NodeId node) const {
    bool held;
    const NodeId n = resolve(node, held);
    return held ? kNoNode : nodes_[n].nextSibling;
  }

  // The root element, or kNoNode when the document has none.
  NodeId documentElement() const;
  // The first child element of exactly that name, or kNoNode.
  NodeId firstChildElement(NodeId node, std::string_view name) const;

  // Element names and targets are interned: each distinct one is numbered as
  // it first appears, and None stands for a name no node has had. A caller
  // that asks for the same name often looks it up once and compares numbers.
  enum class NameId : std::uint32_t { None = 0 };
  NameId findName(std::string_view name) const;
  NodeId firstChildElement(NodeId node, NameId name) const {
    const NodeId first = firstChildNode(node);
    if (name == NameId::None) return kNoNode;
    const std::uint32_t head = headOf(NodeType::Element, name);
    for (NodeId child = first; child != kNoNode; child = nodes_[child].nextSibling) {
      // The flags say nothing of the name or the type.
      if ((nodes_[child].head & ~(kHoldsText | kHeldTextMoved)) == head) return child;
    }
    return kNoNode;
  }
  // Every NameId handed out so far is below this.
  std::size_t nameCount() const { return nameSlots_.size(); }
  // Calls visit(child, name) for the child elements of `node` in order, for
  // as long as visit returns true.
  template <class Visit>
  void forEachChildElement(NodeId id, Visit&& visit) const {
    for (NodeId child = firstChildNode(id); child != kNoNode; child = nodes_[child].nextSibling) {
      const Node& n = nodes_[child];
      if (n.type() == NodeType::Element && !visit(child, n.name())) return;
    }
  }

  // Appends the character data (text and CDATA) of the node and all its
  // descendants, in document order, trimmed of white space at both ends.
  // A comment or processing instruction yields its own data.
  void appendText(NodeId node, std::string& out) const;
  std::string text(NodeId node) const;
  // The same text as a view into the tree, when it lies in one piece (a
  // character data node, an element holding its text, an empty element);
  // false otherwise. The view lasts until the tree changes.
  bool textView(NodeId node, std::string_view& text) const {
    bool held;
    const Node& n = nodes_[resolve(node, held)];
    if (held || n.has(kHoldsText) || isCharacterData(n.type())) {
      text = trimXmlWhiteSpace(valueAt(n.content));
      return true;
    }
    if (n.firstChild() != kNoNode) return false;
    text = {};
    return true;
  }

  // Building. createElement refuses a name that is not a valid XML name and
  // appendChild refuses a second element on the document node, each with an
  // AutomationError; a node created but never appended stays detached.
  NodeId createElement(std::string_view name);
  NodeId createCharacterData(NodeType type, std::string_view value, std::string_view target = {});
  // Moves `child` (with its subtree) to the end of `parent`'s children. Refuses
  // the document node as a child, a parent that cannot hold children, and a
  // parent inside the child's own subtree.
  void appendChild(NodeId parent, NodeId child);
  // The element's content becomes that one text node (none for the empty text);
  // on a text, CDATA, comment or processing-instruction node the data changes.
  void setText(NodeId node, std::string_view text);

  // Streaming construction for the parsers, of XML and of text menus.
  // Character data is written piece by piece straight into the pool, then
  // either becomes one node or is dropped; nothing else may build while a
  // value is pending.
  NodeId appendParsedElement(NodeId parent, const char* name);  // NUL-terminated, already checked
  // The parent of an element the parser appended, which needs no check.
  NodeId parsedParent(NodeId element) const { return nodes_[element].parent; }
  void appendPendingValue(std::string_view piece) {
    if (!pending_) {
      pendingStart_ = values_.size();
      values_.push_back('\0');  // room for the length
      pending_ = true;
    }
    values_.append(piece.data(), piece.size());
  }
  // Inline for the common commit, a text its element holds.
  NodeId commitPendingValue(NodeId parent, NodeType type, std::string_view target = {}) {
    if (type == NodeType::Text && parent != kNoNode) {
      Node& p = nodes_[parent];
      if (p.type() == NodeType::Element && !p.has(kHoldsText | kHeldTextMoved) && p.content == kNoNode) {
        p.content = finishPendingValue();
        p.head |= kHoldsText;
        return parent | kHeldTextBit;
      }
    }
    return commitPendingNode(parent, type, target);
  }
  void dropPendingValue();

  // Room for that many more nodes and bytes of character data, so a parse of
  // known size grows its arena once. Only a hint: memory that cannot be had
  // is simply not reserved.
  void reserve(std::size_t nodes, std::size_t valueBytes);

  std::size_t nodeCount() const { return nodes_.size(); }
  // The memory a copy of the tree takes (a copy has no room to spare).
  std::size_t memoryBytes() const;

 private:
  // 20 bytes: a menu of a million items is three million nodes, each written
  // once into fresh memory, so every byte counts. The type, two flags and the
  // name share the first word, which leaves room for 2^24 - 1 distinct names.
  // Siblings are linked forwards, and backwards in a ring: the first child's
  // previous sibling is the last child, so appending and unlinking stay O(1).
  struct Node {
    std::uint32_t head = 0;  // type in bits 0-3, kHolds* flags in 4-5, name in 8-31
    NodeId parent = kNoNode;
    // A node holding a value (character data, an element holding its text)
    // has no children, so one word serves both: where the value lies in
    // values_, or else the first child.
    std::uint32_t content = kNoNode;
    NodeId nextSibling = kNoNode;
    NodeId previousSibling = kNoNode;

    NodeType type() const { return static_cast<NodeType>(head & 0xFu); }
    NameId name() const { return static_cast<NameId>(head >> 8); }
    bool has(std::uint32_t flag) const { return (head & flag) != 0; }
    bool holdsValue() const { return has(kHoldsText) || isCharacterData(type()); }
    NodeId firstChild() const { return holdsValue() ? kNoNode : content; }
  };
  static_assert(sizeof(Node) == 20);
  static constexpr std::uint32_t kHoldsText = 1u << 4;
  // The held text became a node of its own: movedTexts_ knows which.
  static constexpr std::uint32_t kHeldTextMoved = 1u << 5;
  // The id of an element's held text: the element's id with this bit set.
  // Arena ids stay below it.
  static constexpr NodeId kHeldTextBit = NodeId{1} << 31;
  // A value's length stands before it: in one byte up to 254, else 255 and four bytes.
  static constexpr unsigned char kLongValue = 255;
  static constexpr std::size_t kLongLengthBytes = 4;

  static constexpr std::uint32_t headOf(NodeType type, NameId name) {
    return static_cast<std::uint32_t>(type) | (static_cast<std::uint32_t>(name) << 8);
  }

  // Where an interned name lies in names_.
  struct NameSlot {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  NodeId addNode(NodeType type, NameId name);
  NameId intern(std::string_view name);
  NameId intern(std::string_view name, std::size_t hash);
  NameId internParsed(const char* name);
  NameId internParsedAfresh(const char* name, std::size_t recentSlot);
  void growNameTable();
  std::string_view nameAt(NameId id) const;
  // Values are stored with their length in front: one byte below 255, else
  // 255 and four bytes.
  std::uint32_t storeValue(std::string_view data);
  std::string_view valueAt(std::uint32_t offset) const {
    const auto lead = static_cast<unsigned char>(values_[offset]);
    if (lead == kLongValue) return longValueAt(offset);
    return std::string_view(values_.data() + offset + 1, lead);
  }
  std::string_view longValueAt(std::uint32_t offset) const;
  // The pending value as a node of its own, the last child of `parent` unless that is kNoNode.
  NodeId commitPendingNode(NodeId parent, NodeType type, std::string_view target);
  std::uint32_t finishPendingValue() {
    if (!pending_) return 0;  // the empty value
    const std::size_t length = values_.size() - pendingStart_ - 1;
    if (length < kLongValue && values_.size() + kLongLengthBytes <= std::numeric_limits<std::uint32_t>::max()) {
      values_[pendingStart_] = static_cast<char>(length);
    } else {
      finishLongValue(length);
    }
    pending_ = false;
    return static_cast<std::uint32_t>(pendingStart_);
  }
  // Out of the common path: a value of 255 bytes or more, whose length takes
  // four bytes after the marker, or one past the reach of 32-bit offsets.
  void finishLongValue(std::size_t length);
  // The node of an id, with held texts as nodes of their own: a held text
  // that became a node is that node; one still held is reported by `held`.
  // Inline for the arena ids that every walk meets; held texts and unknown
  // ids (kNoNode among them) take the call.
  NodeId resolve(NodeId id, bool& held) const {
    held = false;
    if (id < nodes_.size()) return id;
    return resolveOutside(id, held);
  }
  NodeId resolveOutside(NodeId id, bool& held) const;
  // The node that the held text of `element` became.
  NodeId movedText(NodeId element) const;
  // Makes the held text of `element` a node of its own and returns its id.
  NodeId release(NodeId element);
  // The first child in the arena: none for a held text and for an element holding one.
  NodeId firstChildNode(NodeId id) const {
    bool held;
    const NodeId n = resolve(id, held);
    return held ? kNoNode : nodes_[n].firstChild();
  }
  bool isSelfOrAncestor(NodeId candidate, NodeId node) const;
  void link(NodeId parent, NodeId child);
  void unlink(NodeId child);
  void removeChildren(NodeId parent);
  [[noreturn]] static void raiseUnknownNode(NodeId id);

  ArenaArray<Node> nodes_;
  std::string names_;                // element names and targets, each distinct one once
  std::vector<NameSlot> nameSlots_;  // by NameId; slot 0 is the empty name, None
  std::vector<NameId> nameTable_;    // open addressing over nameSlots_, a power of two long; None is free
  // The parser's names repeat: the name last interned for each pair of
  // leading bytes is kept spelt out, so that a repeated name costs one
  // comparison and no hashing. Longer names are not kept.
  struct RecentName {
    NameId id = NameId::None;
    char spelling[12] = {};  // NUL-terminated
  };
  std::array<RecentName, 64> recentNames_{};
  // Character data, end to end; offset 0 is the empty value.
  ArenaArray<char> values_;
  std::unordered_map<NodeId, NodeId> movedTexts_;  // element -> the node its held text became
  std::size_t pendingStart_ = 0;  // where the value being streamed in begins, its length byte included
  bool pending_ = false;          // a value is being streamed in
};

}  // namespace tavrin::platform::xml
