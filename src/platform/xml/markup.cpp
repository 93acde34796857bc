/*
 * Writes a node and all below it as markup, appended to the caller's string. The walk follows
 * child, sibling and parent links instead of recursing, so a deep tree costs no stack. A node's
 * opening is written on arrival and its closing on leaving, and both use the same test for
 * children, so a self-closed element gets no end tag.
 */
#include "platform/xml/markup.h"

#include <array>

namespace tavrin::platform::xml {
namespace {

// The escape for each byte that character data may not hold literally; an
// empty entry is copied as it is.
constexpr std::array<std::string_view, 256> kTextEscapes = [] {
  std::array<std::string_view, 256> escapes{};
  escapes['&'] = "&amp;";
  escapes['<'] = "&lt;";
  escapes['>'] = "&gt;";
  return escapes;
}();

// Copies unescaped stretches whole: for "a<b" it appends "a", then the escape, and the last append
// adds "b".
void appendEscaped(std::string_view text, std::string& out) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    const std::string_view escape = kTextEscapes[static_cast<unsigned char>(text[i])];
    if (escape.empty()) continue;
    out.append(text, runStart, i - runStart);
    out.append(escape);
    runStart = i + 1;
  }
  // When the last byte was escaped, runStart equals the size, which append accepts and adds
  // nothing.
  out.append(text, runStart);
}

// Writes what comes before a node's children; an element without children is closed at once.
void appendOpening(const Tree& tree, NodeId node, std::string& out) {
  switch (tree.type(node)) {
    case NodeType::Document: return;
    case NodeType::Element:
      out += '<';
      out.append(tree.name(node));
      out.append(tree.firstChild(node) == kNoNode ? "/>" : ">");
      return;
    case NodeType::Text: appendEscaped(tree.value(node), out); return;
    case NodeType::CData: out.append("<![CDATA[").append(tree.value(node)).append("]]>"); return;
    case NodeType::Comment: out.append("<!--").append(tree.value(node)).append("-->"); return;
    case NodeType::ProcessingInstruction:
      out.append("<?").append(tree.name(node));
      if (!tree.value(node).empty()) out.append(" ").append(tree.value(node));
      out.append("?>");
      return;
  }
}

// Writes what follows a node's children.
void appendClosing(const Tree& tree, NodeId node, std::string& out) {
  if (tree.type(node) == NodeType::Element && tree.firstChild(node) != kNoNode) {
    out.append("</").append(tree.name(node)).append(">");
  }
}

}  // namespace

void appendMarkup(const Tree& tree, NodeId top, std::string& out) {
  NodeId current = top;
  appendOpening(tree, current, out);
  while (true) {
    if (const NodeId child = tree.firstChild(current); child != kNoNode) {
      current = child;
      appendOpening(tree, current, out);
      continue;
    }
    // Climbs until a node has a next sibling, closing each one left behind. Testing for top first
    // keeps the walk from straying into top's own siblings.
    while (current != top && tree.nextSibling(current) == kNoNode) {
      appendClosing(tree, current, out);
      current = tree.parent(current);
    }
    appendClosing(tree, current, out);
    if (current == top) return;
    current = tree.nextSibling(current);
    appendOpening(tree, current, out);
  }
}

}  // namespace tavrin::platform::xml
