#include "menudata/text_loaders.h"

#include <string>

#include "menudata/menu_errors.h"
#include "menudata/menu_path.h"
#include "menudata/text_source.h"
#include "platform/object.h"

namespace tavrin::menudata {
namespace {

// A left-out or empty separator keeps the one in force, so it is never empty.
void applySeparator(MenuData& data, const platform::Value& separator) {
  if (separator.isMissing()) return;
  std::string text = platform::toText(separator);
  if (!text.empty()) data.separator = std::move(text);
}

}  // namespace

void loadTextFile(MenuData& data, const TagNames& tags, const platform::ObjectRef& server,
                  std::string_view path, const platform::Value& separator) {
  applySeparator(data, separator);
  if (path.empty()) raiseSourceMissing();
  if (isBareName(path)) {
    // A bare name is no file we can find; reusing an older path or the stored
    // text instead would load a menu the page did not ask for.
    data.textFilePath.clear();
    holdNewDocument(data);
    raiseFileNotFound();
  }
  data.textFilePath = resolveMenuPath(server, path);
  loadTextData(data, tags);
}

void loadTextString(MenuData& data, const TagNames& tags, std::string_view text,
                    const platform::Value& separator) {
  applySeparator(data, separator);
  // A path left from an earlier file load must not win over the string given here.
  data.textFilePath.clear();
  data.textString = std::string(text);
  loadTextData(data, tags);
}

}  // namespace tavrin::menudata
