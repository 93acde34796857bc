#include "menudata/xml_loaders.h"

#include "menudata/menu_errors.h"
#include "menudata/menu_path.h"
#include "platform/files/file_reads.h"
#include "platform/pagehost/server.h"
#include "platform/xml/document.h"

namespace tavrin::menudata {

using platform::ObjectRef;

void loadXmlFile(MenuData& data, const ObjectRef& server, std::string_view path) {
  if (path.empty()) raiseSourceMissing();
  const std::string location = resolveMenuPath(server, path);
  // Noted here as well as where the file is parsed, so that no way of sharing a parsed menu hides the read.
  platform::noteFileRead(location);
  holdNewDocument(data);
  // The page's site confines its menu files, as it confines its pages and includes.
  platform::confineToRoot(data.document, platform::fileRootOf(server));
  if (!platform::toTruth(platform::callMethod(data.document, "Load", location))) raiseInvalidXml();
}

void adoptXmlObject(MenuData& data, ObjectRef document) { data.document = std::move(document); }

void loadXmlString(MenuData& data, std::string_view xml) {
  holdNewDocument(data);
  const ObjectRef& document = data.document;
  platform::XmlDocument* native = platform::asNativeDocument(document);
  const bool loaded = native != nullptr
                          ? native->loadXml(xml)
                          : static_cast<bool>(platform::toTruth(platform::callMethod(document, "LoadXML", xml)));
  if (!loaded) raiseInvalidXml();
}

}  // namespace tavrin::menudata
