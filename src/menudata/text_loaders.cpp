#include "menudata/text_loaders.h"

#include <chrono>
#include <optional>
#include <string>

#include "menudata/menu_errors.h"
#include "menudata/menu_path.h"
#include "menudata/text_menu_cache.h"
#include "menudata/text_parser.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/classes/class_registry.h"
#include "platform/files/file_reads.h"
#include "platform/files/virtual_path.h"
#include "platform/pagehost/server.h"
#include "platform/scripting/file_system_object.h"
#include "platform/xml/document.h"

namespace tavrin::menudata {
namespace {

platform::XmlDocument& nativeDocument(const platform::ObjectRef& document) {
  platform::XmlDocument* native = platform::asNativeDocument(document);
  // Only a document service registered in place of the native one gets here.
  if (native == nullptr) platform::raiseNotSupported();
  return *native;
}

// A left-out or empty separator keeps the one in force, so it is never empty.
void applySeparator(MenuData& data, const platform::Value& separator) {
  if (separator.isMissing()) return;
  std::string text = platform::toText(separator);
  if (!text.empty()) data.separator = std::move(text);
}

// The format ends lines in CR LF; with LF alone the whole file is one line.
bool hasLineFeedsOnly(std::string_view text) {
  return text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos;
}

void warnAboutLineFeedsOnly(std::string_view path) {
  const std::string native = platform::nativePhysicalPath(path);
  platform::addPageWarning("The file \"" + native +
                               "\" has LF line ends only, so as a text menu it is one line: the format ends lines in "
                               "CR LF. Convert it with sed -i 's/$/\\r/' " +
                               native,
                           platform::PageDiagnostics::Topic::LineEnds);
}

// Reads the stored file into the held document through the file-system object,
// so that a missing or unreadable file fails as it does for the page (error 2
// when no such file exists).
void readTextFile(MenuData& data, const TagNames& tags, const platform::FileRoot& root, bool& lineFeedsOnly) {
  const platform::ObjectRef files = platform::createObject(platform::kFileSystemObjectProgId);
  platform::confineToRoot(files, root);
  if (!platform::toTruth(platform::callMethod(files, "FileExists", data.textFilePath))) raiseFileNotFound();
  // The stream stays open until the load ends, whatever happens; releasing it closes it.
  const platform::ObjectRef stream =
      platform::toObject(platform::callMethod(files, "OpenTextFile", data.textFilePath, platform::kForReading));
  const std::string text = platform::toText(platform::callMethod(stream, "readAll"));
  lineFeedsOnly = hasLineFeedsOnly(text);
  if (lineFeedsOnly) warnAboutLineFeedsOnly(data.textFilePath);
  parseTextData(nativeDocument(data.document).treeToChange(), text, data.separator, tags,
                "the text menu \"" + data.textFilePath + "\"");
}

// Shares the tree of a file already read, unchanged since, with its warning.
bool holdCachedMenu(MenuData& data, const std::optional<CachedTextMenu>& menu) {
  if (!menu) return false;
  if (menu->lineFeedsOnly) warnAboutLineFeedsOnly(data.textFilePath);
  nativeDocument(data.document).holdSharedTree(menu->tree);
  return true;
}

// Holds a new document and builds it from the stored file when a path is stored,
// else from the stored text. A file's tree is kept while the file stays the same.
void loadTextData(MenuData& data, const TagNames& tags, const platform::FileRoot& root) {
  holdNewDocument(data);
  platform::XmlDocument& document = nativeDocument(data.document);
  if (data.textFilePath.empty()) {
    parseTextData(document.treeToChange(), data.textString, data.separator, tags);
    return;
  }
  // Noted before any cache is asked, so that no way of sharing a parsed menu hides the read.
  platform::noteFileRead(data.textFilePath);
  const std::string key = textMenuKey(root, data.textFilePath, data.separator, tags);
  // Taken before the file is looked at, so that the time trusted starts no later than the look.
  const auto now = std::chrono::steady_clock::now();
  if (holdCachedMenu(data, findRecentTextMenu(key, now))) return;
  const std::string native = platform::nativePhysicalPath(data.textFilePath);
  const std::optional<platform::FileIdentity> before = platform::identityInRoot(root, native);
  if (before && holdCachedMenu(data, findTextMenu(key, *before, now))) return;
  bool lineFeedsOnly = false;
  readTextFile(data, tags, root, lineFeedsOnly);
  // Kept only when what was read is one version of the file, the one looked at.
  if (before && platform::identityInRoot(root, native) == before) {
    if (auto kept = keepTextMenu(key, *before, document.tree(), lineFeedsOnly, now)) {
      document.holdSharedTree(std::move(kept));
    }
  }
}

}  // namespace

void loadTextFile(MenuData& data, const TagNames& tags, const platform::ObjectRef& server, std::string_view path,
                  const platform::Value& separator) {
  applySeparator(data, separator);
  if (path.empty()) raiseSourceMissing();
  if (isBareName(path)) {
    // A bare name is no file we can find; reusing an older path or the stored
    // text instead would load a menu the page did not ask for.
    data.textFilePath.clear();
    holdNewDocument(data);
    reportBareName(path);
    raiseFileNotFound();
  }
  data.textFilePath = resolveMenuPath(server, path);
  // The page's site confines its menu files, as it confines its pages and includes.
  loadTextData(data, tags, platform::fileRootOf(server));
}

void loadTextString(MenuData& data, const TagNames& tags, std::string_view text, const platform::Value& separator) {
  applySeparator(data, separator);
  // A path left from an earlier file load must not win over the string given here.
  data.textFilePath.clear();
  data.textString = std::string(text);
  loadTextData(data, tags, {});
}

}  // namespace tavrin::menudata
