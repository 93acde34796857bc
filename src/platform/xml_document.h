#pragma once
// The XML document service: document and node objects reached by name,
// created by "Microsoft.XMLDOM", over the native tree.

#include <memory>
#include <string_view>

#include "platform/object.h"
#include "platform/xml_tree.h"

namespace tavrin::platform {

// A new, empty document object.
ObjectRef createXmlDocument();

class XmlDocument;
// The native document behind an object, or nullptr for any other object,
// so callers can take the direct path through the tree.
XmlDocument* asNativeDocument(const ObjectRef& object);

}  // namespace tavrin::platform
