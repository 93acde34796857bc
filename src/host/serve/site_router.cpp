#include "host/serve/site_router.h"

#include <sys/stat.h>

#include "host/pagerun/installed_files.h"
#include "host/serve/page_scan.h"
#include "host/serve/static_files.h"
#include "host/serve/status_responses.h"
#include "platform/files/regular_file.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDefaultDocuments[] = {"default.asp", "index.html"};

// How old the list of included files may be when a file is asked for that no parsed page includes.
constexpr std::chrono::seconds kRescanAfter{2};

bool isMultipart(const SiteRequest& request) {
  const std::string_view type = request[http::field::content_type];
  return type.size() >= 10 && platform::equalsIgnoringCase(type.substr(0, 10), "multipart/");
}

}  // namespace

SiteRouter::SiteRouter(SiteSettings settings, LogStream& errors)
    : settings_(std::move(settings)),
      files_{settings_.root.string(), settings_.pages.followLinks},
      pages_(settings_.pages, errors) {
  preparePages();
}

void SiteRouter::preparePages() {
  for (const std::string& page : findSitePages(files_, settings_.publish)) pages_.prepare(page);
  scanned_ = Clock::now();
}

bool SiteRouter::isIncluded(const struct stat& status) {
  if (pages_.isIncluded(status)) return true;
  // A page added since the last look may include it.
  const std::lock_guard guard(scanLock_);
  if (Clock::now() - scanned_ >= kRescanAfter) preparePages();
  return pages_.isIncluded(status);
}

SiteResponse SiteRouter::respond(const SiteRequest& request, const ConnectionInfo& connection) {
  const http::verb method = request.method();
  if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
    return methodNotAllowed("GET, HEAD, POST");
  }
  if (request.version() >= 11 && request.find(http::field::host) == request.end()) {
    return statusResponse(http::status::bad_request, "An HTTP/1.1 request must name its Host.");
  }
  const std::optional<RequestTarget> target = parseRequestTarget(request.target());
  if (!target) return statusResponse(http::status::bad_request, "The request names no path inside this site.");
  if (!isPublished(settings_.publish, target->path)) return statusResponse(http::status::not_found);

  platform::ConfinedFile opened = platform::openInsideRoot(files_, target->path);
  if (!opened.error && S_ISREG(opened.status.st_mode)) {
    if (target->endsInSlash) return statusResponse(http::status::not_found);
    return respondToFile(request, connection, *target, std::move(opened));
  }
  if (!opened.error && S_ISDIR(opened.status.st_mode)) {
    if (!target->endsInSlash) {
      const std::string query = target->query.empty() ? "" : "?" + target->query;
      return redirectResponse(encodePath(target->path + "/") + query);
    }
    const std::string folder = opened.insidePath == "/" ? "" : opened.insidePath;
    for (const char* name : kDefaultDocuments) {
      platform::ConfinedFile document = platform::openInsideRoot(files_, folder + "/" + name);
      if (!document.error && S_ISREG(document.status.st_mode)) {
        return respondToFile(request, connection, *target, std::move(document));
      }
    }
    return statusResponse(http::status::not_found);  // no listings
  }
  // Devices, FIFOs and sockets are nothing a URL may reach, and links out of the site lead nowhere.
  if (opened.error == std::errc::no_such_file_or_directory) {
    if (const std::optional<fs::path> client = installedClientFile(target->path)) {
      if (request.method() == http::verb::post) return methodNotAllowed("GET, HEAD");
      platform::RegularFile file = platform::openRegularFile(client->string());
      return serveStaticFile(request, std::move(file.descriptor), client->filename().string());
    }
  }
  return statusResponse(http::status::not_found);
}

SiteResponse SiteRouter::respondToFile(const SiteRequest& request, const ConnectionInfo& connection,
                                       const RequestTarget& target, platform::ConfinedFile file) {
  // What was opened decides, not the URL: a link to a page is a page, reached only where pages may be.
  const std::string& path = file.insidePath;
  if (!isPublished(settings_.publish, path) || isScriptSourceName(path)) {
    return statusResponse(http::status::not_found);
  }
  if (!isPageName(path)) {
    if (isIncluded(file.status)) return statusResponse(http::status::not_found);
    if (request.method() == http::verb::post) return methodNotAllowed("GET, HEAD");
    return serveStaticFile(request, std::move(file.descriptor), path);
  }
  if (isMultipart(request)) {
    return statusResponse(http::status::unsupported_media_type, "Multipart form bodies are not supported.");
  }
  const ClientOrigin origin = clientOrigin(request, connection.peerAddress, settings_.trustedProxy);
  const std::string userAgent =
      settings_.userAgent.empty() ? std::string(request[http::field::user_agent]) : settings_.userAgent;
  std::string requestLine = std::string(request.method_string()) + " " + std::string(request.target());
  StringResponse response =
      pages_.respond(path, requestData(request, target, path, origin, connection, userAgent), requestLine);
  if (settings_.userAgent.empty()) response.set(http::field::vary, "User-Agent");
  return response;
}

std::optional<fs::path> SiteRouter::installedClientFile(const std::string& path) const {
  if (!settings_.clientFolder) return std::nullopt;
  for (const char* name : kClientFiles) {
    if (path == (settings_.clientFiles == "/" ? "" : settings_.clientFiles) + "/" + name) {
      return *settings_.clientFolder / name;
    }
  }
  return std::nullopt;
}

}  // namespace tavrin::host::serve
