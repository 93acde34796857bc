#include "host/serve/site_router.h"

#include <sys/stat.h>

#include "host/pagerun/installed_files.h"
#include "host/serve/answer_key.h"
#include "host/serve/content_types.h"
#include "host/serve/page_scan.h"
#include "host/serve/static_files.h"
#include "host/serve/status_responses.h"
#include "platform/files/regular_file.h"
#include "platform/files/whole_file.h"
#include "platform/pagehost/browser_gate.h"
#include "platform/pagehost/request.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDefaultDocuments[] = {"default.asp", "index.html"};

// How old the list of included files may be when a file is asked for that no parsed page includes.
constexpr std::chrono::seconds kRescanAfter{2};

// How the error log names a request.
std::string requestLineOf(const SiteRequest& request) {
  return std::string(request.method_string()) + " " + std::string(request.target());
}

bool isMultipart(const SiteRequest& request) {
  const std::string_view type = request[http::field::content_type];
  return type.size() >= 10 && platform::equalsIgnoringCase(type.substr(0, 10), "multipart/");
}

// Session_OnStart runs for every new visitor and may write to the page or fill the session, whose
// cookie then goes out; Session_OnEnd runs for sessions that pages find expired. Neither may be skipped.
bool keepsAnswers(const SiteSettings& settings) {
  if (settings.answerCacheBytes == 0) return false;
  const std::shared_ptr<SiteState>& state = settings.pages.state;
  return !state || (!state->events().has(SiteEvent::SessionStart) && !state->events().has(SiteEvent::SessionEnd));
}

PageSettings offering(PageSettings pages, bool offer) {
  pages.offerAnswers = offer;
  return pages;
}

}  // namespace

SiteRouter::SiteRouter(SiteSettings settings, LogStream& errors)
    : settings_(std::move(settings)),
      files_{settings_.root.string(), settings_.pages.followLinks},
      errors_(errors),
      answers_(keepsAnswers(settings_) ? std::make_unique<AnswerCache>(settings_.answerCacheBytes, files_) : nullptr),
      pages_(offering(settings_.pages, answers_ != nullptr), errors) {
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

Routed SiteRouter::respond(const SiteRequest& request, const ConnectionInfo& connection) {
  const http::verb method = request.method();
  if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
    return {methodNotAllowed("GET, HEAD, POST"), {}};
  }
  const std::optional<RequestTarget> target = parseRequestTarget(request.target());
  if (!target) return {statusResponse(http::status::bad_request, "The request names no path inside this site."), {}};
  if (!isPublished(settings_.publish, target->path)) return notFound(request, connection, *target);
  if (std::optional<Routed> kept = keptAnswer(request, connection, *target)) return std::move(*kept);

  platform::ConfinedFile opened = platform::openInsideRoot(files_, target->path);
  if (!opened.error && S_ISREG(opened.status.st_mode)) {
    if (target->endsInSlash) return notFound(request, connection, *target);
    return respondToFile(request, connection, *target, std::move(opened));
  }
  if (!opened.error && S_ISDIR(opened.status.st_mode)) {
    if (!target->endsInSlash) {
      const std::string query = target->query.empty() ? "" : "?" + target->query;
      return {redirectResponse(encodePath(target->path + "/") + query), {}};
    }
    const std::string folder = opened.insidePath == "/" ? "" : opened.insidePath;
    for (const char* name : kDefaultDocuments) {
      platform::ConfinedFile document = platform::openInsideRoot(files_, folder + "/" + name);
      if (!document.error && S_ISREG(document.status.st_mode)) {
        return respondToFile(request, connection, *target, std::move(document));
      }
    }
    return notFound(request, connection, *target);  // no listings
  }
  // Devices, FIFOs and sockets are nothing a URL may reach, and links out of the site lead nowhere.
  if (opened.error == std::errc::no_such_file_or_directory) {
    if (const std::optional<fs::path> client = installedClientFile(target->path)) {
      if (request.method() == http::verb::post) return {methodNotAllowed("GET, HEAD"), {}};
      platform::RegularFile file = platform::openRegularFile(client->string());
      return {serveStaticFile(request, std::move(file.descriptor), client->filename().string()), {}};
    }
  }
  return notFound(request, connection, *target);
}

Routed SiteRouter::respondToFile(const SiteRequest& request, const ConnectionInfo& connection,
                                 const RequestTarget& target, platform::ConfinedFile file) {
  // What was opened decides, not the URL: a link to a page is a page, reached only where pages may be.
  const std::string& path = file.insidePath;
  if (!isPublished(settings_.publish, path) || isScriptSourceName(path)) return notFound(request, connection, target);
  if (!isPageName(path)) {
    if (isIncluded(file.status)) return notFound(request, connection, target);
    if (request.method() == http::verb::post) return {methodNotAllowed("GET, HEAD"), {}};
    SiteResponse answer = serveStaticFile(request, std::move(file.descriptor), path);
    if (const auto* busy = std::get_if<StringResponse>(&answer);
        busy != nullptr && busy->result() == http::status::service_unavailable) {
      errors_.write("tavrin-popup serve: " + requestLineOf(request) + " (" + settings_.root.string() + path +
                    "): 503: it kept changing while it was read\n");
    }
    return {std::move(answer), {}};
  }
  if (isMultipart(request)) {
    return {statusResponse(http::status::unsupported_media_type, "Multipart form bodies are not supported."), {}};
  }
  // A kept answer goes out at once; other pages run on the workers, away from the network threads.
  if (answers_) {
    routes_.remember(target.path, target.endsInSlash, path);
    if (std::optional<Routed> kept = keptAnswerOf(request, connection, target, path)) return std::move(*kept);
  }
  // The page file's status taken when it was opened here tells the page cache whether it changed.
  return {{}, [this, request, connection, target, path, page = platform::identityOf(file.status)] {
            return runPage(request, connection, target, path, page);
          }};
}

std::optional<Routed> SiteRouter::keptAnswer(const SiteRequest& request, const ConnectionInfo& connection,
                                             const RequestTarget& target) {
  // The page this path led to a moment ago: the checks of its route passed then, and its file is one of
  // those its answer is kept by.
  if (!answers_ || isMultipart(request)) return std::nullopt;
  const std::optional<std::string> page = routes_.pageOf(target.path, target.endsInSlash);
  if (!page) return std::nullopt;
  return keptAnswerOf(request, connection, target, *page);
}

std::optional<Routed> SiteRouter::keptAnswerOf(const SiteRequest& request, const ConnectionInfo& connection,
                                               const RequestTarget& target, const std::string& path) {
  if (carriesSessionCookie(request)) return std::nullopt;
  const std::shared_ptr<const AnswerInputs> inputs = answers_->inputsOf(path);
  if (!inputs) return std::nullopt;
  std::optional<SharedResponse> kept = answers_->find(answerKeyOf(request, connection, target, path, *inputs));
  if (!kept) return std::nullopt;
  // HEAD's answer is the head alone; its Content-Length still tells the body's.
  if (request.method() == http::verb::head) kept->body() = nullptr;
  return Routed{std::move(*kept), {}, true};
}

StringResponse SiteRouter::runPage(const SiteRequest& request, const ConnectionInfo& connection,
                                   const RequestTarget& target, const std::string& path,
                                   const platform::FileIdentity& page) {
  const ClientOrigin origin = clientOrigin(request, connection.peerAddress, settings_.trustedProxy);
  PageAnswer answer =
      pages_.respond(path, pageRequest(request, connection, target, path), requestLineOf(request), page);
  if (answer.failure && !showsDetail(origin)) {
    // The visitor learns that the page failed and the identifier under which the log tells why; nothing more.
    StringResponse generic = statusResponse(
        http::status::internal_server_error,
        "The page could not be shown. The server's error log tells why under request " + *answer.failure + ".");
    answer.response = errorAnswer(http::status::internal_server_error, request, connection, target, std::move(generic));
    answer.response.set("X-Request-Id", *answer.failure);
  }
  if (settings_.userAgent.empty()) answer.response.set(http::field::vary, "User-Agent");
  if (answers_) {
    answers_->learn(path, answer.inputs);
    if (answer.keep) {
      answers_->store(answerKeyOf(request, connection, target, path, *answer.inputs), answer.response,
                      std::move(*answer.keep));
    }
  }
  return std::move(answer.response);
}

std::string SiteRouter::answerKeyOf(const SiteRequest& request, const ConnectionInfo& connection,
                                    const RequestTarget& target, const std::string& path,
                                    const AnswerInputs& inputs) const {
  const std::string_view userAgent =
      settings_.userAgent.empty() ? request[http::field::user_agent] : std::string_view(settings_.userAgent);
  AnswerKeyInputs key{path, platform::userAgentPassesGate(userAgent), {}};
  if (!inputs.serverVariables.empty()) {
    // Read as the page reads them, from the same request data.
    const platform::Request page(pageRequest(request, connection, target, path),
                                 {settings_.root.string(), path, true, settings_.pages.followLinks});
    for (const std::string& name : inputs.serverVariables) key.serverVariables.emplace_back(name, page.serverVariable(name));
  }
  return answerKey(request, key);
}

platform::RequestData SiteRouter::pageRequest(const SiteRequest& request, const ConnectionInfo& connection,
                                              const RequestTarget& target, const std::string& path) const {
  const ClientOrigin origin = clientOrigin(request, connection.peerAddress, settings_.trustedProxy);
  const std::string userAgent =
      settings_.userAgent.empty() ? std::string(request[http::field::user_agent]) : settings_.userAgent;
  return requestData(request, target, path, origin, connection, userAgent);
}

bool SiteRouter::showsDetail(const ClientOrigin& origin) const {
  switch (settings_.errors.detail) {
    case ErrorDetail::Detailed: return true;
    case ErrorDetail::Generic: return false;
    case ErrorDetail::ForLoopback: return isLoopbackAddress(origin.address);
  }
  return false;  // unreachable: every mode is named above
}

Routed SiteRouter::notFound(const SiteRequest& request, const ConnectionInfo& connection, const RequestTarget& target) {
  const auto answer = [this, request, connection, target] {
    return errorAnswer(http::status::not_found, request, connection, target, statusResponse(http::status::not_found));
  };
  // A site's own 404 that is a page runs on the workers, as every page does.
  if (isPageName(errorPagePath(http::status::not_found))) return {{}, answer};
  return {answer(), {}};
}

std::string SiteRouter::errorPagePath(http::status status) const {
  const auto code = static_cast<unsigned>(status);
  if (const auto configured = settings_.errors.pages.find(code); configured != settings_.errors.pages.end()) {
    return configured->second;
  }
  if (status == http::status::not_found || status == http::status::internal_server_error) {
    return "/" + std::to_string(code) + ".html";
  }
  return {};
}

StringResponse SiteRouter::errorAnswer(http::status status, const SiteRequest& request,
                                       const ConnectionInfo& connection, const RequestTarget& target,
                                       StringResponse builtIn) {
  const std::string path = errorPagePath(status);
  if (path.empty()) return builtIn;
  platform::ConfinedFile file = platform::openInsideRoot(files_, path);
  if (file.error || !S_ISREG(file.status.st_mode)) return builtIn;
  StringResponse answer{status, 11};
  if (isPageName(file.insidePath)) {
    // The error page runs for the request that failed; should it fail too, the server's own answer stands.
    PageAnswer page = pages_.respond(file.insidePath, pageRequest(request, connection, target, file.insidePath),
                                     requestLineOf(request), platform::identityOf(file.status));
    if (page.failure) return builtIn;
    answer = std::move(page.response);
    answer.result(status);
  } else {
    platform::WholeFile bytes = platform::readWholeFile(file.descriptor.get());
    if (bytes.error) return builtIn;
    const std::size_t slash = file.insidePath.rfind('/');
    answer.set(http::field::content_type, contentTypeFor(std::string_view(file.insidePath).substr(slash + 1)));
    answer.body() = std::move(bytes.bytes);
  }
  answer.prepare_payload();
  return answer;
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
