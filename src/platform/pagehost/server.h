#pragma once
// The page's server object: path mapping and the objects created for the page.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::platform {

struct SiteLocation {
  std::string documentRoot;     // absolute physical folder of the site
  std::string pageVirtualPath;  // e.g. "/default.asp"; its folder anchors relative paths
};

// `mapPath` and `CreateObject`. Objects created through it are bound to the
// page (OnStartPage) and unbound in creation order when the page ends.
class Server final : public Object {
 public:
  explicit Server(SiteLocation site) : site_(std::move(site)) {}
  const DispatchTable& members() const override;

  std::string mapPath(std::string_view virtualPath) const;
  ObjectRef createPageObject(std::string_view progId);
  // Calls OnEndPage on every object created through this server, in creation order.
  void endPage();
  void setContext(std::weak_ptr<Object> context) { context_ = std::move(context); }

 private:
  SiteLocation site_;
  std::weak_ptr<Object> context_;
  std::vector<ObjectRef> pageObjects_;
};

}  // namespace tavrin::platform
