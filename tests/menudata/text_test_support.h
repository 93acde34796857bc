#pragma once
// Helpers for the text menu tests: the site menu as built and a compact
// rendering of a tree.

#include <string>
#include <string_view>

#include "platform/xml/tree.h"

namespace tavrin::menudata::testing {

// The menu of the site-menu text (tests/data/text/site-menu.txt), rendered.
inline constexpr std::string_view kSiteMenuDocument =
    "<TREE><TITLE>Site menu</TITLE>"
    "<ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM>"
    "<ITEM><TITLE>Products</TITLE><STYLE>Blue</STYLE>"
    "<ITEM><TITLE>Catalogue</TITLE><HREF>/catalogue.asp</HREF><TARGET>_blank</TARGET></ITEM>"
    "<ITEM><TITLE>Support</TITLE><ITEM><TITLE>Questions</TITLE><HREF>/faq.asp</HREF></ITEM></ITEM>"
    "</ITEM>"
    "<ITEM><TITLE>Contact</TITLE></ITEM></TREE>";

// Elements as <NAME>...</NAME>, character data as it stands, nothing between.
inline void appendRendering(const platform::xml::Tree& tree, platform::xml::NodeId node, std::string& out) {
  using platform::xml::NodeType;
  if (tree.type(node) != NodeType::Element && tree.type(node) != NodeType::Document) {
    out.append(tree.value(node));
    return;
  }
  const bool element = tree.type(node) == NodeType::Element;
  if (element) out.append("<").append(tree.name(node)).append(">");
  for (auto child = tree.firstChild(node); child != platform::xml::kNoNode; child = tree.nextSibling(child)) {
    appendRendering(tree, child, out);
  }
  if (element) out.append("</").append(tree.name(node)).append(">");
}

// The whole document: everything under the document node.
inline std::string render(const platform::xml::Tree& tree) {
  std::string out;
  appendRendering(tree, platform::xml::kDocumentNode, out);
  return out;
}

}  // namespace tavrin::menudata::testing
