/*
 * Replaces the held document with a newly created one, leaving the text fields as they are.
 */
#include "menudata/menu_data.h"

#include "platform/classes/class_registry.h"
#include "platform/xml/document.h"

namespace tavrin::menudata {

void holdNewDocument(MenuData& data) { data.document = platform::createObject(platform::kXmlDocumentProgId); }

}  // namespace tavrin::menudata
