/*
 * Walks a site's folder tree and lists its published page files as paths with a leading slash.
 * Each entry meets the publish rules first, then the file-type test, then the page-name test.
 */
#include "host/serve/page_scan.h"

#include <filesystem>

namespace tavrin::host::serve {
namespace {

namespace fs = std::filesystem;

// Past this many entries a site is not walked further: the walk runs while requests wait.
constexpr std::size_t kMaxEntries = 200'000;

}  // namespace

std::vector<std::string> findSitePages(const platform::FileRoot& root, const PublishRules& rules) {
  std::vector<std::string> pages;
  std::error_code failure;
  fs::recursive_directory_iterator walk(root.folder, fs::directory_options::skip_permission_denied, failure);
  std::size_t entries = 0;
  for (; !failure && walk != fs::recursive_directory_iterator() && entries < kMaxEntries;
       walk.increment(failure), ++entries) {
    const fs::path relative = walk->path().lexically_relative(root.folder);
    const std::string inside = "/" + relative.generic_string();
    if (!isPublished(rules, inside)) {
      if (walk->is_directory(failure)) walk.disable_recursion_pending();
      // The loop ends on a set error, so a failed type query is cleared here and below; an error
      // from the walk's own increment stays and ends it with the pages found so far.
      failure.clear();
      continue;
    }
    if (walk->is_symlink(failure) || !walk->is_regular_file(failure)) {
      failure.clear();
      continue;
    }
    if (isPageName(inside)) pages.push_back(inside);
  }
  return pages;
}

}  // namespace tavrin::host::serve
