/*
 * Decides from the text of a path alone whether it names a page, a script source or something the
 * site publishes. isPublished splits the path into segments, tests them for leading dots and then
 * tries the deny globs; the first match refuses.
 */
#include "host/serve/publish_rules.h"

#include <fnmatch.h>

#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && platform::equalsIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

bool matches(const std::string& glob, const std::string& text) {
  // FNM_PATHNAME is left out so that "*" can cross a "/".
  return ::fnmatch(glob.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

bool isPageName(std::string_view path) { return endsWithIgnoringCase(path, ".asp"); }

bool isScriptSourceName(std::string_view path) {
  return endsWithIgnoringCase(path, ".inc") || endsWithIgnoringCase(path, ".asa");
}

bool isPublished(const PublishRules& rules, std::string_view path) {
  std::vector<std::string> segments;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Empty segments are dropped: "/a//b.asp" gives "a" and "b.asp".
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& segment : segments) {
    if (!rules.allowDotfiles && segment.starts_with('.')) return false;
  }
  const std::string whole(path);
  for (const std::string& glob : rules.deny) {
    if (glob.find('/') != std::string::npos) {
      if (matches(glob, whole)) return false;
      continue;
    }
    for (const std::string& segment : segments) {
      if (matches(glob, segment)) return false;
    }
  }
  return true;
}

}  // namespace tavrin::host::serve
