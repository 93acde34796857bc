/*
 * Turns one page request into one complete response. respond() takes the parse from the cache,
 * builds fresh host objects, joins the session state if the server keeps one, runs the page into a
 * size-limited buffer and only then fills in the response. A script error, a timeout or used-up
 * memory becomes a 500 with the output so far and a report, while a stopping server, an unusable
 * state store or a file being rewritten gives a 503 without any page output. When answers are
 * offered, it also lists the files on which a kept answer would depend.
 */
#include "host/serve/page_handler.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <exception>
#include <optional>

#include "host/pagerun/diagnostics_report.h"
#include "host/pagerun/page_run.h"
#include "host/serve/page_memory.h"
#include "host/serve/request_id.h"
#include "host/serve/status_responses.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/files/file_reads.h"
#include "platform/files/virtual_path.h"
#include "platform/pagehost/output_sink.h"
#include "platform/text/ascii_case.h"
#include "platform/text/url_encoding.h"

namespace tavrin::host::serve {
namespace {

// The report as a browser shows it: each line escaped and ended by a break.
std::string reportAsHtml(const std::string& report) {
  std::string html;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find('\n', start);
    // For the last line end is npos and substr() stops at the end of the text, so "a\nb" gives two
    // lines, each with its break.
    html += platform::htmlEncode(report.substr(start, end - start)) + "<br>\r\n";
    start = end == std::string::npos ? report.size() : end + 1;
  }
  return html;
}

// Under serve the option that changes what a browser gets is serve's own.
std::string serveHint(platform::PageDiagnostics::Topic topic) {
  if (topic == platform::PageDiagnostics::Topic::BrowserGate) {
    return "; serve --user-agent compat presents that browser to every page";
  }
  return {};
}

// A header the page added, unless it could split the response or change its framing.
bool mayPass(std::string_view name, std::string_view value) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '!' || c == '#' || c == '$' || c == '%' || c == '&' || c == '\'' ||
                       c == '*' || c == '+' || c == '^' || c == '`' || c == '|' || c == '~';
    if (!token) return false;
  }
  for (const char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  // prepare_payload() works out the framing from the finished body, and a page's own value could
  // contradict it.
  for (std::string_view framing : {"Content-Length", "Transfer-Encoding", "Connection"}) {
    if (platform::equalsIgnoringCase(name, framing)) return false;
  }
  return true;
}

// The page's status, type and headers on the response; the status refused when it
// is not a final one (1xx would tell a client to read another answer after this one).
std::optional<std::string> applyHead(const platform::ResponseHead& head, StringResponse& response) {
  unsigned code = 0;
  const std::string_view status = head.status;
  // For "404 Not Found" code becomes 404 and end points at the space, so the reason below is "Not
  // Found". A status without a leading number leaves the response at 200.
  const auto [end, failure] = std::from_chars(status.data(), status.data() + status.size(), code);
  if (failure == std::errc() && code < 200) return "the page set the status '" + head.status + "', which is no final answer";
  // result() throws for a number above 999, so such a status is passed over.
  if (failure == std::errc() && code <= 999) {
    response.result(code);
    const std::string_view reason =
        std::string_view(end, static_cast<std::size_t>(status.data() + status.size() - end));
    // The name "Status" is merely a valid one, so that the check falls on the reason's characters.
    if (reason.size() > 1 && mayPass("Status", reason)) response.reason(reason.substr(1));
  }
  const bool plainDefault = platform::equalsIgnoringCase(head.contentType, "text/html") && head.charset.empty();
  std::string type = plainDefault ? "text/html; charset=utf-8" : head.contentType;
  if (!head.charset.empty()) type += "; charset=" + head.charset;
  if (mayPass("Content-Type", type)) response.set(http::field::content_type, type);
  // insert() adds a line where set() would replace one, so a page can send several headers of one
  // name.
  for (const auto& [name, value] : head.headers) {
    if (mayPass(name, value)) response.insert(name, value);
  }
  return std::nullopt;
}

// A null flag means that nobody can end the pages early.
bool raised(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

StringResponse stoppingResponse() {
  return statusResponse(http::status::service_unavailable, "The server is stopping.");
}

// The answer when the state store cannot be used: nothing of the page goes out, so nothing is lost unseen.
StringResponse stateUnavailableResponse() {
  StringResponse response{http::status::service_unavailable, 11};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::retry_after, "1");
  response.body() = "<p>The site cannot keep its sessions just now; please try again.</p>\r\n";
  response.prepare_payload();
  return response;
}

}  // namespace

// prepare() and respond() both get their location here, so they reach the same cache entry, whose
// key joins the physical and virtual paths.
PageLocation PageHandler::locationOf(const std::string& virtualPath) const {
  const std::string root = settings_.root.string();
  return {root, virtualPath, platform::mapVirtualPath(root, "/", virtualPath), {root, settings_.followLinks}};
}

// The cache does not keep a parse whose files changed only just now, so the first request may
// still have to parse the page again.
void PageHandler::prepare(const std::string& virtualPath) {
  try {
    cache_.page(locationOf(virtualPath));
  } catch (const std::exception&) {
    // The page's own request reports it.
  }
}

PageAnswer PageHandler::respond(const std::string& virtualPath, platform::RequestData request,
                                const std::string& requestLine, const std::optional<platform::FileIdentity>& pageNow) {
  if (raised(settings_.endPages)) return {stoppingResponse(), std::nullopt, nullptr, std::nullopt};
  platform::StringSink output;
  platform::LimitedSink limited(output, settings_.maxOutput);
  StringResponse response{http::status::ok, 11};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  std::optional<PageRunError> failure;
  std::string diagnostics;
  const PageLocation location = locationOf(virtualPath);
  std::shared_ptr<const AnswerInputs> inputs;
  std::optional<platform::FileReadNotes> reads;
  std::shared_ptr<const ParsedPage> parsed;
  try {
    parsed = cache_.page(location, pageNow);
    // Must come before request is moved into the page below.
    const SessionRequest sessionRequest = sessionRequestOf(request);
    // A page with a syntax error always carries a refusal, so its answers are never offered.
    if (settings_.offerAnswers && !parsed->answerInputs.refusal &&
        (settings_.componentVouched || !parsed->answerInputs.createsComponent)) {
      // This pointer shares ownership of the whole parse, so the inputs stay valid after the cache
      // has replaced it with a newer one.
      inputs = std::shared_ptr<const AnswerInputs>(parsed, &parsed->answerInputs);
      // A visitor with a session runs the page, so that the session lives on.
      if (!sessionRequest.cookieId) reads.emplace();
    }
    platform::SiteLocation site{location.documentRoot, virtualPath, true, settings_.followLinks};
    platform::Page page = settings_.state ? platform::makePageWithoutState(limited, std::move(site), std::move(request))
                                          : platform::makePageForRequest(limited, std::move(site), std::move(request));
    page.server->limitScriptTime(settings_.scriptTimeout);
    // The deadline is a fixed moment, set after parsing and shared by the session state and the
    // run, so time spent on the session leaves less for the page.
    const PageRunOptions options{std::nullopt, std::chrono::steady_clock::now() + settings_.scriptTimeout, nullptr,
                                 settings_.endPages};
    std::optional<PageState> state;
    // Declared outside the inner try so that finish() can still be called after a page that
    // failed.
    if (settings_.state) state.emplace(*settings_.state, page, sessionRequest, *options.deadline);
    try {
      // The budget lives only in this block, so it is gone before the handlers below build their
      // messages.
      const PageMemoryBudget memory(settings_.maxMemory);
      if (state) failure = state->startSession(page, options);
      if (!failure) failure = runPage(parsed->result, page, options);
    } catch (const platform::PageAbort& abort) {
      // Passed to the outer handler, which answers 503 with a retry time instead of 500.
      if (abort.reason() == platform::PageAbort::Reason::FileChanging) throw;
      // A page cut short because the server is stopping has not failed itself, so it gets the 503
      // and no report.
      if (raised(settings_.endPages)) return {stoppingResponse(), std::nullopt, nullptr, std::nullopt};
      failure = hostFailure(
          abort.reason() == platform::PageAbort::Reason::ScriptTimeout ? timeoutMessage() : abort.what(), virtualPath);
    } catch (const std::bad_alloc&) {
      // Past its budget even while its error was raised: the page ends here.
      failure = PageRunError{platform::outOfMemoryError(), virtualPath, 0};
    }
    // The run returns this failure as an ordinary script error. Throwing it here leads to the same
    // 503 as a store that fails outside the script.
    if (failure && failure->error.number() == platform::errnum::kStateUnavailable) {
      throw StateUnavailable(failure->report());
    }
    const std::optional<std::string> sessionCookie = state ? state->finish() : std::nullopt;
    diagnostics = formatDiagnostics(*page.diagnostics, "tavrin-popup serve", failure.has_value(), &serveHint);
    // A failed page keeps the default HTML type, which its report needs. A refused status also
    // leaves the response untouched, since applyHead() checks it first.
    if (!failure) {
      if (const std::optional<std::string> refused = applyHead(page.response->head(), response)) {
        failure = hostFailure(*refused, virtualPath);
      }
    }
    // Sent with a failed page too, and inserted so that cookies set by the page remain.
    if (sessionCookie) response.insert(http::field::set_cookie, *sessionCookie);
  } catch (const StateUnavailable& unavailable) {
    errors_.write("tavrin-popup serve: " + requestLine + " (" + location.physicalPath +
                  "): sessions cannot be kept: " + unavailable.what() + "\n");
    return {stateUnavailableResponse(), std::nullopt, nullptr, std::nullopt};
  } catch (const platform::PageAbort& abort) {
    // A file rewritten in place at every attempt to read it: no answer rather than half of one.
    errors_.write("tavrin-popup serve: " + requestLine + " (" + location.physicalPath + "): 503: " + abort.what() +
                  "\n");
    StringResponse busy = statusResponse(http::status::service_unavailable,
                                         "A file of this page is being rewritten; try again in a moment.");
    busy.set(http::field::retry_after, "1");
    return {std::move(busy), std::nullopt, nullptr, std::nullopt};
  } catch (const std::exception& error) {
    // A page that cannot be read or exhausts memory is that page's failure; the worker goes on.
    failure = hostFailure(error.what(), virtualPath);
  }

  // For a failure this is what the page wrote before it ended, and the report is appended to it.
  response.body() = output.text();
  std::optional<std::string> id;
  if (failure) {
    // The same identifier goes into the response header, the log line and the returned answer, so
    // that a visitor's failed request can be found in the log.
    id = newRequestId();
    const std::string report = failure->report();
    response.result(http::status::internal_server_error);
    response.body() += reportAsHtml(report);
    response.set("X-Request-Id", *id);
    errors_.write("tavrin-popup serve: [" + *id + "] " + requestLine + " (" + location.physicalPath + ")\n" + report +
                  diagnostics);
  } else if (!diagnostics.empty()) {
    errors_.write(diagnostics);
  }
  // Must follow the last change to the body, because it sets the content length from it.
  response.prepare_payload();
  PageAnswer answer{std::move(response), std::move(id), std::move(inputs), std::nullopt};
  // Notes in the error log come from running the page: an answer that leaves some runs each time.
  if (reads && !answer.failure && diagnostics.empty() && answer.response.count(http::field::set_cookie) == 0) {
    std::vector<AnswerSource>& sources = answer.keep.emplace();
    // The flag separates files of the parse (true) from those read during the run (false). An
    // include that was looked for and not found is listed without an identity.
    for (const auto& [path, identity] : parsed->files) sources.push_back({path, identity, true});
    for (const platform::FileRead& read : reads->reads()) sources.push_back({read.path, read.identity, false});
  }
  return answer;
}

std::string PageHandler::timeoutMessage() const {
  char seconds[32];
  // %g drops trailing zeros, so 90 seconds reads "90" and 1500 milliseconds "1.5".
  std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(settings_.scriptTimeout).count());
  return std::string("the page ran longer than its limit of ") + seconds + " s, which serve --script-timeout sets";
}

}  // namespace tavrin::host::serve
