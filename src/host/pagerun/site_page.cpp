/*
 * Turns the site options into absolute paths and into the host objects of a page. Both the page
 * location and the page itself take their root from siteRoot, so includes and host objects agree
 * on it.
 */
#include "host/pagerun/site_page.h"

#include <filesystem>

#include "host/pagerun/host_errors.h"

namespace tavrin::host {

std::string siteRoot(const SiteOptions& options) {
  const std::string given = options.root.empty() ? "." : options.root;
  std::error_code failure;
  const std::filesystem::path root = std::filesystem::absolute(given, failure);
  if (failure) throw HostError("cannot resolve the site root '" + given + "': " + failure.message());
  // Normalizing works on the text alone and follows no symbolic links: "/srv/site/../other"
  // becomes "/srv/other".
  return root.lexically_normal().string();
}

PageLocation sitePageLocation(const SiteOptions& options, std::string_view pageFile) {
  PageLocation location{siteRoot(options), options.url, {}, {}};
  // A page from standard input has no file, so its physical path stays empty. A path that cannot
  // be resolved also leaves it empty, whereas siteRoot throws.
  if (pageFile != "-") {
    std::error_code failure;
    const std::filesystem::path page = std::filesystem::absolute(pageFile, failure);
    if (!failure) location.physicalPath = page.lexically_normal().string();
  }
  return location;
}

platform::Page makeSitePage(const SiteOptions& options, platform::OutputSink& sink, platform::RequestData request) {
  platform::SiteLocation site{siteRoot(options), options.url, false, false};
  // These three replace what the request brought under the same names; its other server variables
  // stay.
  request.serverVariables["HTTP_USER_AGENT"] = options.userAgent;
  request.serverVariables["URL"] = options.url;
  request.serverVariables["SCRIPT_NAME"] = options.url;
  return platform::makePageForRequest(sink, std::move(site), std::move(request));
}

}  // namespace tavrin::host
