#include "menudata/text_source.h"

#include <cstdint>
#include <string>

#include "menudata/menu_errors.h"
#include "menudata/text_parser.h"
#include "platform/class_registry.h"
#include "platform/error.h"
#include "platform/object.h"
#include "platform/xml_document.h"

namespace tavrin::menudata {
namespace {

constexpr std::int16_t kForReading = 1;  // the file-system object's mode number

platform::xml::Tree& nativeTree(const platform::ObjectRef& document) {
  platform::XmlDocument* native = platform::asNativeDocument(document);
  // Only a document service registered in place of the native one gets here.
  if (native == nullptr) platform::raiseNotSupported();
  return native->tree();
}

}  // namespace

void loadTextData(MenuData& data, const TagNames& tags) {
  holdNewDocument(data);
  platform::xml::Tree& tree = nativeTree(data.document);
  if (data.textFilePath.empty()) {
    parseTextData(tree, data.textString, data.separator, tags);
    return;
  }
  const platform::ObjectRef files = platform::createObject("Scripting.FileSystemObject");
  if (!platform::toTruth(platform::callMethod(files, "FileExists", data.textFilePath))) raiseFileNotFound();
  // The stream stays open until the load ends, whatever happens; releasing it closes it.
  const platform::ObjectRef stream =
      platform::toObject(platform::callMethod(files, "OpenTextFile", data.textFilePath, kForReading));
  const std::string text = platform::toText(platform::callMethod(stream, "readAll"));
  parseTextData(tree, text, data.separator, tags);
}

}  // namespace tavrin::menudata
