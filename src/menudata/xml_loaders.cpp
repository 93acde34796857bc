#include "menudata/xml_loaders.h"

#include "platform/error.h"

namespace tavrin::menudata {

// Placeholders until the XML loaders land.
void loadXmlFile(MenuData&, const platform::ObjectRef&, std::string_view) { platform::raiseNotSupported(); }
void adoptXmlObject(MenuData& data, platform::ObjectRef document) { data.document = std::move(document); }
void loadXmlString(MenuData&, std::string_view) { platform::raiseNotSupported(); }

}  // namespace tavrin::menudata
