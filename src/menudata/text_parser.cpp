#include "menudata/text_parser.h"

#include <cstddef>
#include <string>
#include <vector>

#include "menudata/text_splitter.h"
#include "platform/error.h"
#include "platform/value.h"

namespace tavrin::menudata {
namespace {

namespace xml = platform::xml;

struct FieldElement {
  std::size_t position;
  std::string TagNames::*tag;
};

// Fields 5 to 7 and 11 onward are not read.
constexpr FieldElement kFieldElements[] = {
    {1, &TagNames::title},   {2, &TagNames::href},     {3, &TagNames::target}, {4, &TagNames::img},
    {8, &TagNames::comment}, {9, &TagNames::userData}, {10, &TagNames::style},
};

// A climb past the document node leaves no node, and using it is a call on
// Nothing.
void requireNode(xml::NodeId node) {
  if (node == xml::kNoNode) platform::raiseObjectRequired();
}

xml::NodeId climb(const xml::Tree& tree, xml::NodeId node, int steps) {
  for (; steps > 0; --steps) {
    requireNode(node);
    node = tree.parent(node);
  }
  return node;
}

xml::NodeId appendElement(xml::Tree& tree, xml::NodeId parent, std::string_view name, std::string_view text = {}) {
  const xml::NodeId element = tree.createElement(name);
  if (!text.empty()) tree.setText(element, text);
  requireNode(parent);
  tree.appendChild(parent, element);
  return element;
}

}  // namespace

void parseTextData(xml::Tree& tree, std::string_view text, std::string_view separator, const TagNames& tags) {
  const std::vector<std::string_view> lines = splitText(text, "\r\n");
  xml::NodeId current = appendElement(tree, xml::kDocumentNode, tags.root);
  int previousLevel = -2;
  for (const std::string_view line : lines) {
    const std::vector<std::string_view> fields = splitText(line, separator);
    const int level = platform::toInt16(platform::Value(fields.front()));
    if (previousLevel >= level) current = climb(tree, current, previousLevel - level + 1);
    if (level > 0) current = appendElement(tree, current, tags.item);
    previousLevel = level;
    for (const FieldElement& field : kFieldElements) {
      if (field.position < fields.size() && !fields[field.position].empty()) {
        appendElement(tree, current, tags.*field.tag, fields[field.position]);
      }
    }
  }
}

}  // namespace tavrin::menudata
