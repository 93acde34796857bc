#pragma once
// What answers a request: a page, a static file, a folder's default document,
// the installed client files, or the server's own 301, 400, 404, 405 or 415.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/serve/log_stream.h"
#include "host/serve/page_handler.h"
#include "host/serve/request_variables.h"
#include "host/serve/site_response.h"

namespace tavrin::host::serve {

// A page to run away from the network threads, giving the answer.
using PageJob = std::function<StringResponse()>;

// The answer, or the page that gives it.
struct Routed {
  SiteResponse response;
  PageJob page;  // set: run it for the answer
};

struct SiteSettings {
  std::filesystem::path root;                         // absolute and normal
  std::string clientFiles = "/scripts";               // where the installed client files answer
  std::optional<std::filesystem::path> clientFolder;  // the installed client files, when found
  std::string userAgent;                              // presented to pages; empty: each request's own
  std::optional<std::string> trustedProxy;
  PageSettings pages;
};

class SiteRouter {
 public:
  // The root must exist: its links are followed once, here.
  SiteRouter(SiteSettings settings, LogStream& errors);

  // Files and the server's own answers at once; a page as the job that runs it.
  Routed respond(const SiteRequest& request, const ConnectionInfo& connection);

 private:
  Routed respondToFile(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target,
                             const std::filesystem::path& file, const std::string& virtualPath);
  std::optional<std::filesystem::path> installedClientFile(const std::string& path) const;

  SiteSettings settings_;
  std::filesystem::path canonicalRoot_;
  PageHandler pages_;
};

}  // namespace tavrin::host::serve
