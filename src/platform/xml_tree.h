#pragma once
// The native XML tree: nodes live in one arena owned by the document, linked by
// index, so building, walking and freeing never recurse, whatever the depth.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform::xml {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;
inline constexpr NodeId kDocumentNode = 0;

enum class NodeType : std::uint8_t { Document, Element, Text, CData, Comment, ProcessingInstruction };

// The white space of XML: text made only of these is dropped, and Text trims them.
constexpr bool isXmlWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every accessor taking a NodeId raises "Object required" for kNoNode, as a
// member call on Nothing would, and an AutomationError for an id the tree
// never handed out.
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
  NodeId nextSibling(NodeId node) const;

  // The root element, or kNoNode when the document has none.
  NodeId documentElement() const;
  // The first child element of exactly that name, or kNoNode.
  NodeId firstChildElement(NodeId node, std::string_view name) const;

  // Appends the character data (text and CDATA) of the node and all its
  // descendants, in document order, trimmed of white space at both ends.
  // A comment or processing instruction yields its own data.
  void appendText(NodeId node, std::string& out) const;
  std::string text(NodeId node) const;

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

  // Streaming construction for the parser. Character data is written piece by
  // piece straight into the pool, then either becomes one node or is dropped;
  // nothing else may build while a value is pending.
  NodeId appendParsedElement(NodeId parent, const char* name);  // NUL-terminated, already checked
  void appendPendingValue(std::string_view piece) { values_.append(piece); }
  NodeId commitPendingValue(NodeId parent, NodeType type, std::string_view target = {});
  void dropPendingValue() { values_.resize(pendingStart_); }

  // Room for that many more nodes and bytes of character data, so a parse of
  // known size grows its arena once. Only a hint: memory that cannot be had
  // is simply not reserved.
  void reserve(std::size_t nodes, std::size_t valueBytes);

  std::size_t nodeCount() const { return nodes_.size(); }

 private:
  struct Node {
    NodeType type;
    NodeId parent = kNoNode;
    NodeId previousSibling = kNoNode;
    NodeId nextSibling = kNoNode;
    NodeId firstChild = kNoNode;
    NodeId lastChild = kNoNode;
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t valueOffset = 0;
    std::uint64_t valueLength = 0;
  };

  // Where an interned name lies in names_; length 0 marks a free slot.
  struct NameSlot {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  NodeId addNode(NodeType type, NameSlot name);
  NameSlot intern(std::string_view name);
  NameSlot intern(std::string_view name, std::size_t hash);
  void growNameTable();
  std::string_view nameAt(NameSlot slot) const { return std::string_view(names_).substr(slot.offset, slot.length); }
  bool isSelfOrAncestor(NodeId candidate, NodeId node) const;
  void link(NodeId parent, NodeId child);
  void unlink(NodeId child);
  void removeChildren(NodeId parent);
  const Node& node(NodeId id) const;
  Node& node(NodeId id);

  std::vector<Node> nodes_;
  std::string names_;              // element names and targets, each distinct one once
  std::vector<NameSlot> nameTable_;  // open addressing over names_, a power of two long
  std::size_t internedNames_ = 0;
  std::string values_;             // character data, end to end
  std::size_t pendingStart_ = 0;   // where the value being streamed in begins
};

}  // namespace tavrin::platform::xml
