#include "menudata/xml_loaders.h"

#include "menudata/menu_errors.h"
#include "platform/class_registry.h"
#include "platform/xml_document.h"

namespace tavrin::menudata {
namespace {

using platform::ObjectRef;

// A new document becomes the held one before it is loaded, so a failed
// load leaves the new, empty document held, never the previous one.
ObjectRef installNewDocument(MenuData& data) {
  data.document = platform::createObject("Microsoft.XMLDOM");
  return data.document;
}

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

void loadXmlFile(MenuData& data, const ObjectRef& server, std::string_view path) {
  if (path.empty()) raiseSourceMissing();
  std::string location;
  if (contains(path, '/')) location = platform::toText(platform::callMethod(server, "mapPath", path));
  // A path with a backslash is a physical path and is used as it stands.
  if (contains(path, '\\')) location = path;
  const ObjectRef document = installNewDocument(data);
  if (!platform::toTruth(platform::callMethod(document, "Load", location))) raiseInvalidXml();
}

void adoptXmlObject(MenuData& data, ObjectRef document) { data.document = std::move(document); }

void loadXmlString(MenuData& data, std::string_view xml) {
  const ObjectRef document = installNewDocument(data);
  platform::XmlDocument* native = platform::asNativeDocument(document);
  const bool loaded = native != nullptr ? native->loadXml(xml)
                                        : static_cast<bool>(platform::toTruth(
                                              platform::callMethod(document, "LoadXML", xml)));
  if (!loaded) raiseInvalidXml();
}

}  // namespace tavrin::menudata
