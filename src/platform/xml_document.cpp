#include "platform/xml_document.h"

#include "platform/error.h"

namespace tavrin::platform {

// Placeholder until the document service lands.
ObjectRef createXmlDocument() { raiseNotSupported(); }

XmlDocument* asNativeDocument(const ObjectRef&) { return nullptr; }

}  // namespace tavrin::platform
