#pragma once
// Writing a node of the native tree back out as XML markup.

#include <string>

#include "platform/xml/tree.h"

namespace tavrin::platform::xml {

// Appends the markup of the node and its subtree; for the document node, the
// markup of its children. Walks without recursion, whatever the depth.
void appendMarkup(const Tree& tree, NodeId node, std::string& out);

}  // namespace tavrin::platform::xml
