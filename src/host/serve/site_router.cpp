#include "host/serve/site_router.h"

#include <sys/stat.h>

#include "host/pagerun/installed_files.h"
#include "host/serve/static_files.h"
#include "host/serve/status_responses.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultDocuments[] = {"default.asp", "index.html"};

bool isPage(const std::string& path) {
  return path.size() >= 4 && platform::equalsIgnoringCase(std::string_view(path).substr(path.size() - 4), ".asp");
}

enum class Kind { Missing, File, Folder };

Kind kindOf(const std::optional<fs::path>& resolved) {
  struct stat info {};
  if (!resolved || ::stat(resolved->c_str(), &info) != 0) return Kind::Missing;
  if (S_ISREG(info.st_mode)) return Kind::File;
  if (S_ISDIR(info.st_mode)) return Kind::Folder;
  return Kind::Missing;  // devices, FIFOs and sockets are nothing a URL may reach
}

bool isMultipart(const SiteRequest& request) {
  const std::string_view type = request[http::field::content_type];
  return type.size() >= 10 && platform::equalsIgnoringCase(type.substr(0, 10), "multipart/");
}

}  // namespace

SiteRouter::SiteRouter(SiteSettings settings, LogStream& errors)
    : settings_(std::move(settings)), canonicalRoot_(fs::canonical(settings_.root)), pages_(settings_.pages, errors) {}

Routed SiteRouter::respond(const SiteRequest& request, const ConnectionInfo& connection) {
  const http::verb method = request.method();
  if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
    return {methodNotAllowed("GET, HEAD, POST"), {}};
  }
  const std::optional<RequestTarget> target = parseRequestTarget(request.target());
  if (!target) return {statusResponse(http::status::bad_request, "The request names no path inside this site."), {}};

  const std::optional<fs::path> resolved =
      resolveInsideRoot(canonicalRoot_, physicalPath(settings_.root, target->path));
  switch (kindOf(resolved)) {
    case Kind::File:
      if (target->endsInSlash) return {statusResponse(http::status::not_found), {}};
      return respondToFile(request, connection, *target, *resolved, target->path);
    case Kind::Folder: {
      if (!target->endsInSlash) {
        const std::string query = target->query.empty() ? "" : "?" + target->query;
        return {redirectResponse(encodePath(target->path + "/") + query), {}};
      }
      const std::string folder = target->path == "/" ? "" : target->path;
      for (const char* name : kDefaultDocuments) {
        const std::optional<fs::path> document = resolveInsideRoot(canonicalRoot_, *resolved / name);
        if (kindOf(document) == Kind::File) {
          return respondToFile(request, connection, *target, *document, folder + "/" + name);
        }
      }
      return {statusResponse(http::status::not_found), {}};  // no listings
    }
    case Kind::Missing: break;
  }
  if (const std::optional<fs::path> client = installedClientFile(target->path)) {
    return respondToFile(request, connection, *target, *client, target->path);
  }
  return {statusResponse(http::status::not_found), {}};
}

Routed SiteRouter::respondToFile(const SiteRequest& request, const ConnectionInfo& connection,
                                 const RequestTarget& target, const fs::path& file, const std::string& virtualPath) {
  if (!isPage(virtualPath)) {
    if (request.method() == http::verb::post) return {methodNotAllowed("GET, HEAD"), {}};
    return {serveStaticFile(request, file), {}};
  }
  if (isMultipart(request)) {
    return {statusResponse(http::status::unsupported_media_type, "Multipart form bodies are not supported."), {}};
  }
  const ClientOrigin origin = clientOrigin(request, connection.peerAddress, settings_.trustedProxy);
  const std::string userAgent =
      settings_.userAgent.empty() ? std::string(request[http::field::user_agent]) : settings_.userAgent;
  return {{},
          [this, file, virtualPath, data = requestData(request, target, virtualPath, origin, connection, userAgent),
           requestLine = std::string(request.method_string()) + " " + std::string(request.target())]() mutable {
            StringResponse response = pages_.respond(file, virtualPath, std::move(data), requestLine);
            if (settings_.userAgent.empty()) response.set(http::field::vary, "User-Agent");
            return response;
          }};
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
