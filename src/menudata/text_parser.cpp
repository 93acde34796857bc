#include "menudata/text_parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "menudata/text_splitter.h"
#include "platform/automation/error.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/automation/value.h"

namespace tavrin::menudata {
namespace {

namespace xml = platform::xml;

constexpr std::string_view kLineEnd = "\r\n";

// A tag setting, and whether an element of it was made: until then its name is unchecked.
struct Tag {
  const std::string* name;
  bool proven = false;
};

struct FieldElement {
  std::size_t position;
  std::string TagNames::*tag;
};

// Fields 5 to 7 and 11 onward are not read.
constexpr FieldElement kFieldElements[] = {
    {1, &TagNames::title},   {2, &TagNames::href},     {3, &TagNames::target}, {4, &TagNames::img},
    {8, &TagNames::comment}, {9, &TagNames::userData}, {10, &TagNames::style},
};
constexpr std::size_t kReadFields = 11;

// The fields of a line up to the last one read, and how many there are in all:
// the others are only counted, since a line of too many is refused all the same.
struct LineFields {
  std::array<std::string_view, kReadFields> leading;
  std::size_t count = 0;

  std::string_view level() const { return leading[0]; }
  // Empty for a field the line does not have.
  std::string_view at(std::size_t position) const { return position < count ? leading[position] : std::string_view(); }
};

LineFields cutFields(std::string_view line, std::string_view separator) {
  LineFields fields;
  forEachPiece(line, separator, [&fields](std::string_view piece) {
    if (fields.count < kReadFields) fields.leading[fields.count] = piece;
    ++fields.count;
  });
  return fields;
}

// The level as the page's conversion reads it; the plain digits nearly every
// line has are read here at once.
int levelOf(std::string_view field) {
  if (!field.empty() && field.size() <= 4 && std::ranges::all_of(field, [](char c) { return c >= '0' && c <= '9'; })) {
    int level = 0;
    for (const char digit : field) level = level * 10 + (digit - '0');
    return level;
  }
  return platform::toInt16(platform::Value(field));
}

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

// Through the checked calls, which refuse a name that is no element name and a
// parent that cannot take the element.
xml::NodeId appendChecked(xml::Tree& tree, xml::NodeId parent, std::string_view name, std::string_view text) {
  const xml::NodeId element = tree.createElement(name);
  if (!text.empty()) tree.setText(element, text);
  requireNode(parent);
  tree.appendChild(parent, element);
  return element;
}

// Every node of the menu but the document node is an element it made, and a
// new element under one of those needs no check but that of its name, which
// the first element of its tag made. So only that first one, and one for the
// document node or for no node after a climb past it, take the checked calls.
xml::NodeId appendElement(xml::Tree& tree, xml::NodeId parent, Tag& tag, std::string_view text = {}) {
  if (!tag.proven || parent == xml::kDocumentNode || parent == xml::kNoNode) {
    const xml::NodeId element = appendChecked(tree, parent, *tag.name, text);
    tag.proven = true;
    return element;
  }
  const xml::NodeId element = tree.appendParsedElement(parent, tag.name->c_str());
  if (!text.empty()) {
    tree.appendPendingValue(text);
    tree.commitPendingValue(element, xml::NodeType::Text);
  }
  return element;
}

// Text menus hold a node for every 10 to 20 bytes, and most of their bytes
// become character data; as for XML, pages reserved but never written cost nothing.
constexpr std::size_t kBytesPerNodeEstimate = 8;

}  // namespace

void parseTextData(xml::Tree& tree, std::string_view text, std::string_view separator, const TagNames& tags,
                   std::string_view source) {
  // The lines are counted before anything is built, so that too many of them build nothing.
  countPieces(text, kLineEnd);
  tree.reserve(text.size() / kBytesPerNodeEstimate, text.size());
  Tag root{&tags.root};
  Tag item{&tags.item};
  std::array<Tag, std::size(kFieldElements)> fieldTags;
  for (std::size_t i = 0; i < fieldTags.size(); ++i) fieldTags[i].name = &(tags.*kFieldElements[i].tag);

  xml::NodeId current = appendElement(tree, xml::kDocumentNode, root);
  int previousLevel = -2;
  std::size_t lineNumber = 0;
  forEachPiece(text, kLineEnd, [&](std::string_view line) {
    ++lineNumber;
    const LineFields fields = cutFields(line, separator);
    // What went wrong if the step under way fails.
    std::string_view problem = "the level is not a whole number from -32768 to 32767";
    try {
      const int level = levelOf(fields.level());
      problem =
          "the level climbs past the root element; the first item line needs level 1, and no later line a level "
          "below 1";
      if (previousLevel >= level) current = climb(tree, current, previousLevel - level + 1);
      if (level > 0) current = appendElement(tree, current, item);
      previousLevel = level;
      for (std::size_t i = 0; i < fieldTags.size(); ++i) {
        const std::string_view field = fields.at(kFieldElements[i].position);
        if (!field.empty()) appendElement(tree, current, fieldTags[i], field);
      }
    } catch (const platform::AutomationError& error) {
      if (error.number() == platform::errnum::kXmlInvalidName) {
        problem = "an element cannot be made; every tag setting must be a valid element name";
      }
      platform::addPageDetail("Line " + std::to_string(lineNumber) + " of " + std::string(source) + " (level " +
                              platform::quotedExcerpt(fields.level()) + "): " + std::string(problem));
      throw;
    }
  });
}

}  // namespace tavrin::menudata
