/*
 * Registers the command-line options for a page and turns the parsed values into absolute paths
 * and a page. The option functions bind references to the SiteOptions fields, so that object must
 * outlive the parsing, and the other functions are meaningful only after it.
 */
#include "host/site_options.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "host/exit_codes.h"

namespace tavrin::host {

void addComponentOptions(CLI::App& command, SiteOptions& options) {
  command
      .add_option("--user-agent", options.userAgent,
                  "the browser's user agent (default: Internet Explorer 6 on Windows)")
      ->type_name("UA");
  command
      .add_option("--component", options.componentLibrary,
                  "the component library (default: the one installed beside the host)")
      ->type_name("LIB");
}

void addSiteOptions(CLI::App& command, SiteOptions& options) {
  command
      .add_option("--root", options.root,
                  "the site's document root (default: the page's folder; for - the current folder)")
      ->type_name("DIR");
  command
      .add_option("--url", options.url,
                  "the page's virtual path, base of relative paths (default: the page's path below the root; for - "
                  "/default.asp)")
      ->type_name("VPATH");
  addComponentOptions(command, options);
}

std::string siteRoot(const SiteOptions& options) {
  const std::string given = options.root.empty() ? "." : options.root;
  std::error_code failure;
  // Makes the path absolute against the current folder, and the normalising below then works on
  // the text alone: from /srv, "site/../www" becomes /srv/www, without following symbolic links.
  const std::filesystem::path root = std::filesystem::absolute(given, failure);
  if (failure) throw HostError("cannot resolve the site root '" + given + "': " + failure.message());
  return root.lexically_normal().string();
}

PageLocation sitePageLocation(const SiteOptions& options, std::string_view pageFile) {
  PageLocation location{siteRoot(options), options.url, {}};
  // For "-" there is no file, so the physical path stays empty; it also does when the path cannot
  // be resolved, whereas a bad root throws from siteRoot.
  if (pageFile != "-") {
    std::error_code failure;
    const std::filesystem::path page = std::filesystem::absolute(pageFile, failure);
    if (!failure) location.physicalPath = page.lexically_normal().string();
  }
  return location;
}

platform::Page makeSitePage(const SiteOptions& options, platform::OutputSink& sink, platform::RequestData request) {
  platform::SiteLocation site{siteRoot(options), options.url};
  // These assignments replace values already in the request, and must precede the move into the
  // page.
  request.serverVariables["HTTP_USER_AGENT"] = options.userAgent;
  request.serverVariables["URL"] = options.url;
  request.serverVariables["SCRIPT_NAME"] = options.url;
  return platform::makePageForRequest(sink, std::move(site), std::move(request));
}

}  // namespace tavrin::host
