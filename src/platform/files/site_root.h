#pragma once
// The site root that confines the files a page reaches through the file-system
// object. Kept per thread, as a page runs on one thread from start to end.

#include <string>
#include <string_view>

namespace tavrin::platform {

// While it lives, file paths of the page the current thread runs must lie under
// `root` (an absolute physical folder). Scopes nest: the one before comes back
// when this one ends.
class SiteRootScope {
 public:
  explicit SiteRootScope(std::string root);
  ~SiteRootScope();
  SiteRootScope(const SiteRootScope&) = delete;
  SiteRootScope& operator=(const SiteRootScope&) = delete;

 private:
  const std::string* previous_;
  std::string root_;
};

// `path` (a native physical path) made absolute with its links followed, as far
// as it exists; under a SiteRootScope, a path that lies outside the root that
// way raises "Permission denied" (70) naming `given`, the path as the page wrote it.
std::string confineToSiteRoot(std::string_view path, std::string_view given);

}  // namespace tavrin::platform
