#include "menudata/text_parser.h"

#include <cstddef>
#include <string>
#include <vector>

#include "menudata/text_splitter.h"
#include "platform/error.h"
#include "platform/page_diagnostics.h"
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

void parseTextData(xml::Tree& tree, std::string_view text, std::string_view separator, const TagNames& tags,
                   std::string_view source) {
  const std::vector<std::string_view> lines = splitText(text, "\r\n");
  xml::NodeId current = appendElement(tree, xml::kDocumentNode, tags.root);
  int previousLevel = -2;
  std::size_t lineNumber = 0;
  for (const std::string_view line : lines) {
    ++lineNumber;
    const std::vector<std::string_view> fields = splitText(line, separator);
    // What went wrong if the step under way fails.
    std::string_view problem = "the level is not a whole number from -32768 to 32767";
    try {
      const int level = platform::toInt16(platform::Value(fields.front()));
      problem =
          "the level climbs past the root element; the first item line needs level 1, and no later line a level "
          "below 1";
      if (previousLevel >= level) current = climb(tree, current, previousLevel - level + 1);
      if (level > 0) current = appendElement(tree, current, tags.item);
      previousLevel = level;
      for (const FieldElement& field : kFieldElements) {
        if (field.position < fields.size() && !fields[field.position].empty()) {
          appendElement(tree, current, tags.*field.tag, fields[field.position]);
        }
      }
    } catch (const platform::AutomationError& error) {
      if (error.number() == platform::errnum::kXmlInvalidName) {
        problem = "an element cannot be made; every tag setting must be a valid element name";
      }
      platform::addPageDetail("Line " + std::to_string(lineNumber) + " of " + std::string(source) + " (level " +
                              platform::quotedExcerpt(fields.front()) + "): " + std::string(problem));
      throw;
    }
  }
}

}  // namespace tavrin::menudata
