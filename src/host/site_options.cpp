#include "host/site_options.h"

#include <filesystem>

namespace tavrin::host {

const char* const kSiteOptionsHelp =
    "  --root DIR        the site's document root (default: the current folder)\n"
    "  --url VPATH       the page's virtual path, base of relative paths (default: /default.asp)\n"
    "  --user-agent UA   the browser's user agent (default: Internet Explorer 6 on Windows)\n"
    "  --component LIB   the component library (default: the one installed beside the host)\n";

bool takeSiteOption(ArgumentCursor& cursor, SiteOptions& options) {
  return cursor.takeValue("--root", options.root) || cursor.takeValue("--url", options.url) ||
         cursor.takeValue("--user-agent", options.userAgent) ||
         cursor.takeValue("--component", options.componentLibrary);
}

platform::Page makeSitePage(const SiteOptions& options, platform::OutputSink& sink) {
  const std::string given = options.root.empty() ? "." : options.root;
  std::error_code failure;
  const std::filesystem::path root = std::filesystem::absolute(given, failure);
  if (failure) throw HostError("cannot resolve the site root '" + given + "': " + failure.message());
  platform::SiteLocation site{root.lexically_normal().string(), options.url};
  return platform::makePage(
      sink, std::move(site),
      {{"HTTP_USER_AGENT", options.userAgent}, {"URL", options.url}, {"SCRIPT_NAME", options.url}});
}

}  // namespace tavrin::host
