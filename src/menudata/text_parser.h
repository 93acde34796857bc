#pragma once
// Building a menu document from the lines of the text menu format.

#include <string_view>

#include "menudata/tag_names.h"
#include "platform/xml/tree.h"

namespace tavrin::menudata {

// parseTextData: appends the root element named by `tags.root` to the document
// node of `tree`, then one item per line under it, nested by level. A failing
// line raises its error and leaves everything built before it in the tree; the
// page's host is told which line of `source` it was and why.
void parseTextData(platform::xml::Tree& tree, std::string_view text, std::string_view separator, const TagNames& tags,
                   std::string_view source = "the text menu");

}  // namespace tavrin::menudata
