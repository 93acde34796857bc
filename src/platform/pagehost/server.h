#pragma once
// The page's server object: path mapping and the objects created for the page.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/object.h"
#include "platform/files/confined_file.h"

namespace tavrin::platform {

struct SiteLocation {
  std::string documentRoot;     // absolute physical folder of the site
  std::string pageVirtualPath;  // e.g. "/default.asp"; its folder anchors relative paths
  bool confined = false;        // the page's files must lie inside the document root
  bool followLinks = false;     // and links inside it are followed
};

// `mapPath` and `CreateObject`. Objects created through it are bound to the
// page (OnStartPage) and unbound in creation order when the page ends.
class Server final : public Object {
 public:
  explicit Server(SiteLocation site) : site_(std::move(site)) {}
  const DispatchTable& members() const override;

  std::string mapPath(std::string_view virtualPath) const;
  // What confines the files the page's objects open; no folder when nothing does.
  FileRoot fileRoot() const;
  ObjectRef createPageObject(std::string_view progId);
  // Calls OnEndPage on every object created through this server, in creation order.
  void endPage();
  void setContext(std::weak_ptr<Object> context) { context_ = std::move(context); }

 private:
  SiteLocation site_;
  std::weak_ptr<Object> context_;
  std::vector<ObjectRef> pageObjects_;
};

// The file root of a page's server object; for any other object, none.
FileRoot fileRootOf(const ObjectRef& server);

// Makes the XML documents and file-system objects open their files inside `root`; other objects are left alone.
void confineToRoot(const ObjectRef& object, const FileRoot& root);

}  // namespace tavrin::platform
