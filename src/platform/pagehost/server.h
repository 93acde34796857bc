#pragma once
// The page's server object: path mapping and the objects created for the page.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/files/confined_file.h"

namespace tavrin::platform {

struct SiteLocation {
  std::string documentRoot;     // absolute physical folder of the site
  std::string pageVirtualPath;  // e.g. "/default.asp"; its folder anchors relative paths
  bool confined = false;        // the page's files must lie inside the document root
  bool followLinks = false;     // and links inside it are followed
};

// An error of the page, where it happened, for Server.GetLastError.
struct PageError {
  AutomationError error;
  std::string file;  // the virtual path of the page or include
  std::size_t line = 0;
};

// `MapPath`, `CreateObject`, `HTMLEncode`, `URLEncode`, `GetLastError` and
// `ScriptTimeout`. Objects created through it are bound to the page
// (OnStartPage) and unbound in creation order when the page ends.
class Server final : public Object {
 public:
  // A page may run this long unless its host or the page itself says otherwise.
  static constexpr std::chrono::seconds kDefaultScriptTimeout{90};

  explicit Server(SiteLocation site) : site_(std::move(site)) {}
  const DispatchTable& members() const override;

  const std::string& documentRoot() const { return site_.documentRoot; }
  std::string mapPath(std::string_view virtualPath) const;

  // The host's limit: the page's time starts at it and may be set lower, never higher.
  void limitScriptTime(std::chrono::steady_clock::duration limit);
  std::chrono::steady_clock::duration scriptTimeout() const { return scriptTimeout_; }
  // Seconds, as the page sets ScriptTimeout: 1 or more; above the host's limit, the limit.
  void setScriptTimeout(double seconds);
  // When the page's time is up.
  std::chrono::steady_clock::time_point scriptDeadline() const { return started_ + scriptTimeout_; }

  // The last error of the page, trapped or not; GetLastError shows it.
  void noteError(PageError error) { lastError_ = std::move(error); }
  const std::optional<PageError>& lastError() const { return lastError_; }

  // What confines the files the page's objects open; no folder when nothing does.
  FileRoot fileRoot() const;
  // Confines the files `object` opens, if it opens any, as this page's files are confined.
  void confine(const ObjectRef& object) const;
  ObjectRef createPageObject(std::string_view progId);
  // Calls OnEndPage on every object created through this server, in creation order.
  void endPage();
  void setContext(std::weak_ptr<Object> context) { context_ = std::move(context); }

 private:
  SiteLocation site_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration scriptTimeout_ = kDefaultScriptTimeout;
  std::optional<std::chrono::steady_clock::duration> scriptTimeLimit_;
  std::optional<PageError> lastError_;
  std::weak_ptr<Object> context_;
  std::vector<ObjectRef> pageObjects_;
};

// The file root of a page's server object; for any other object, none.
FileRoot fileRootOf(const ObjectRef& server);

// Makes the XML documents and file-system objects open their files inside `root`; other objects are left alone.
void confineToRoot(const ObjectRef& object, const FileRoot& root);

}  // namespace tavrin::platform
