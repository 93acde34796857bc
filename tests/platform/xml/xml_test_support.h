#pragma once
// Shared helpers of the XML document service tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/xml/markup.h"
#include "platform/xml/parser.h"
#include "platform/xml/tree.h"

namespace tavrin::platform::xml_testing {

// A tree parsed from UTF-8 text; the test fails when the text does not parse.
inline xml::Tree parsedTree(std::string_view text) {
  xml::Tree tree;
  const xml::ParseResult result = xml::parse(tree, text, xml::SourceEncoding::Utf8);
  EXPECT_TRUE(result) << result.description << " at " << result.line << ":" << result.column;
  return tree;
}

inline std::string markupOf(const xml::Tree& tree, xml::NodeId node = xml::kDocumentNode) {
  std::string markup;
  xml::appendMarkup(tree, node, markup);
  return markup;
}

}  // namespace tavrin::platform::xml_testing
