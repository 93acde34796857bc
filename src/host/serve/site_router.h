#pragma once
// What answers a request: a page, a static file, a folder's default document,
// the installed client files, or the server's own 301, 400, 404, 405 or 415.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/serve/log_stream.h"
#include "host/serve/page_handler.h"
#include "host/serve/page_routes.h"
#include "host/serve/publish_rules.h"
#include "host/serve/request_variables.h"
#include "host/serve/site_response.h"
#include "platform/files/confined_file.h"

namespace tavrin::host::serve {

// Who sees why a page failed: the server's error log always has it.
enum class ErrorDetail {
  ForLoopback,  // requests from this machine see the report, others the generic page
  Detailed,
  Generic,
};

struct ErrorSettings {
  ErrorDetail detail = ErrorDetail::ForLoopback;
  std::map<unsigned, std::string> pages;  // status to a virtual path; 404 and 500 look for /404.html and /500.html
};

// A page to run away from the network threads, giving the answer.
using PageJob = std::function<StringResponse()>;

// The answer, or the page that gives it.
struct Routed {
  SiteResponse response;
  PageJob page;                  // set: run it for the answer
  bool fromAnswerCache = false;  // the response is a page's answer kept from an earlier run
};

struct SiteSettings {
  std::filesystem::path root;                         // absolute and normal
  std::string clientFiles = "/scripts";               // where the installed client files answer
  std::optional<std::filesystem::path> clientFolder;  // the installed client files, when found
  std::string userAgent;                              // presented to pages; empty: each request's own
  std::optional<std::string> trustedProxy;
  PublishRules publish;
  ErrorSettings errors;
  PageSettings pages;  // its root and its followLinks rule every file the site opens
  std::size_t answerCacheBytes = 0;  // 0: no answer is kept
};

class SiteRouter {
 public:
  // Parses the site's pages, so that what they include is known from the first request.
  SiteRouter(SiteSettings settings, LogStream& errors);

  // Files and the server's own answers at once; a page as the job that runs it.
  Routed respond(const SiteRequest& request, const ConnectionInfo& connection);
  // Who sent the request, as its page sees it: behind the trusted proxy, the client the proxy names.
  ClientOrigin originOf(const SiteRequest& request, const ConnectionInfo& connection) const {
    return clientOrigin(request, connection.peerAddress, settings_.trustedProxy);
  }

 private:
  Routed respondToFile(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target,
                       platform::ConfinedFile file);
  // The kept answer for the request, found before its page is opened again, if there is one.
  std::optional<Routed> keptAnswer(const SiteRequest& request, const ConnectionInfo& connection,
                                   const RequestTarget& target);
  // The kept answer of the page at `path` for the request, if there is one.
  std::optional<Routed> keptAnswerOf(const SiteRequest& request, const ConnectionInfo& connection,
                                     const RequestTarget& target, const std::string& path);
  StringResponse runPage(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target,
                         const std::string& path, const platform::FileIdentity& page);
  // The site's page for `status` with that status, or `builtIn` when it has none or it fails.
  StringResponse errorAnswer(http::status status, const SiteRequest& request, const ConnectionInfo& connection,
                             const RequestTarget& target, StringResponse builtIn);
  // The site's page for `status`, if it has one: configured, or /404.html and /500.html; empty when none.
  std::string errorPagePath(http::status status) const;
  Routed notFound(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target);
  bool showsDetail(const ClientOrigin& origin) const;
  platform::RequestData pageRequest(const SiteRequest& request, const ConnectionInfo& connection,
                                    const RequestTarget& target, const std::string& path) const;
  // Whether a page of the site includes the file; the site is looked through again when that is a while ago.
  bool isIncluded(const struct stat& status);
  void preparePages();
  std::optional<std::filesystem::path> installedClientFile(const std::string& path) const;
  std::string answerKeyOf(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target,
                          const std::string& path, const AnswerInputs& inputs) const;

  SiteSettings settings_;
  platform::FileRoot files_;
  LogStream& errors_;
  std::unique_ptr<AnswerCache> answers_;  // none when answers are not kept
  PageRoutes routes_;                     // of pages whose answers may be kept
  PageHandler pages_;
  std::mutex scanLock_;
  std::chrono::steady_clock::time_point scanned_;
};

}  // namespace tavrin::host::serve
