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

class Tree {
 public:
  Tree();

  // Drops every node but the (now empty) document node.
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
  void appendText(NodeId node, std::string& out) const;
  std::string text(NodeId node) const;

  // Building. createElement refuses a name that is not a valid XML name and
  // appendChild refuses a second element on the document node, each with an
  // AutomationError; a node created but never appended stays detached.
  NodeId createElement(std::string_view name);
  NodeId createCharacterData(NodeType type, std::string_view value, std::string_view target = {});
  void appendChild(NodeId parent, NodeId child);
  // The element's content becomes that one text node (none for the empty text).
  void setText(NodeId element, std::string_view text);

  std::size_t nodeCount() const { return nodes_.size(); }

 private:
  struct Node {
    NodeType type;
    NodeId parent = kNoNode;
    NodeId firstChild = kNoNode;
    NodeId lastChild = kNoNode;
    NodeId nextSibling = kNoNode;
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t valueOffset = 0;
    std::uint64_t valueLength = 0;
  };

  NodeId addNode(NodeType type, std::string_view name, std::string_view value);
  const Node& node(NodeId id) const;

  std::vector<Node> nodes_;
  std::string names_;   // element names, interned end to end
  std::string values_;  // character data, end to end
};

}  // namespace tavrin::platform::xml
