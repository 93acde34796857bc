#pragma once
// The site a command serves a page of, and the page it describes.

#include <string>

#include "host/script/source.h"
#include "platform/pagehost/page.h"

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

// The site's document root as an absolute path.
std::string siteRoot(const SiteOptions& options);

// Where the page read from `pageFile` ("-": standard input) lies in the site, for its includes.
PageLocation sitePageLocation(const SiteOptions& options, std::string_view pageFile);

// The host objects of one page of the site, writing to `sink`, for `request`
// (its user agent, URL and script name are the options').
platform::Page makeSitePage(const SiteOptions& options, platform::OutputSink& sink, platform::RequestData request = {});

}  // namespace tavrin::host
