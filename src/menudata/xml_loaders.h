#pragma once
// Loading the menu document from XML: a file, a page's document object, a string.

#include <string_view>

#include "menudata/menu_data.h"
#include "platform/automation/value.h"

namespace tavrin::menudata {

// loadDataFromXMLFile: `server` maps paths holding "/".
void loadXmlFile(MenuData& data, const platform::ObjectRef& server, std::string_view path);
// loadDataFromXMLObject: adopts the object (or Nothing) unchecked.
void adoptXmlObject(MenuData& data, platform::ObjectRef document);
// loadDataFromXMLString.
void loadXmlString(MenuData& data, std::string_view xml);

}  // namespace tavrin::menudata
