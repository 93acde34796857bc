#pragma once
// The options of every subcommand that serves a page, and the page they describe.

#include <string>

#include "host/command_line.h"
#include "platform/page_host.h"

namespace tavrin::host {

inline constexpr const char* kDefaultUrl = "/default.asp";
// Internet Explorer on Windows: the browser the component writes its menu for.
inline constexpr const char* kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

struct SiteOptions {
  std::string root;  // empty: the current folder
  std::string url = kDefaultUrl;
  std::string userAgent = kDefaultUserAgent;
  std::string componentLibrary;  // empty: the library installed beside the host
};

// The help lines of the options above.
extern const char* const kSiteOptionsHelp;

// Takes --root, --url, --user-agent or --component at the cursor.
bool takeSiteOption(ArgumentCursor& cursor, SiteOptions& options);

// The host objects of one page of the site, writing to `sink`.
platform::Page makeSitePage(const SiteOptions& options, platform::OutputSink& sink);

}  // namespace tavrin::host
