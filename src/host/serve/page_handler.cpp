#include "host/serve/page_handler.h"

#include <charconv>
#include <new>
#include <exception>
#include <optional>

#include "host/pagerun/diagnostics_report.h"
#include "host/pagerun/page_run.h"
#include "host/serve/page_memory.h"
#include "host/serve/status_responses.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"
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
  const auto [end, failure] = std::from_chars(status.data(), status.data() + status.size(), code);
  if (failure == std::errc() && code < 200) return "the page set the status '" + head.status + "', which is no final answer";
  if (failure == std::errc() && code <= 999) {
    response.result(code);
    const std::string_view reason =
        std::string_view(end, static_cast<std::size_t>(status.data() + status.size() - end));
    if (reason.size() > 1 && mayPass("Status", reason)) response.reason(reason.substr(1));
  }
  const bool plainDefault = platform::equalsIgnoringCase(head.contentType, "text/html") && head.charset.empty();
  std::string type = plainDefault ? "text/html; charset=utf-8" : head.contentType;
  if (!head.charset.empty()) type += "; charset=" + head.charset;
  if (mayPass("Content-Type", type)) response.set(http::field::content_type, type);
  for (const auto& [name, value] : head.headers) {
    if (mayPass(name, value)) response.insert(name, value);
  }
  return std::nullopt;
}

bool raised(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

StringResponse stoppingResponse() {
  return statusResponse(http::status::service_unavailable, "The server is stopping.");
}

}  // namespace

StringResponse PageHandler::respond(const std::filesystem::path& file, const std::string& virtualPath,
                                    platform::RequestData request, const std::string& requestLine) {
  if (raised(settings_.endPages)) return stoppingResponse();
  platform::StringSink output;
  platform::LimitedSink limited(output, settings_.maxOutput);
  StringResponse response{http::status::ok, 11};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  std::optional<PageError> failure;
  std::string diagnostics;
  try {
    const PageLocation location{settings_.root.string(), virtualPath, file.string()};
    const std::shared_ptr<const ParsedPage> parsed = cache_.page(location);
    const platform::Page page =
        platform::makePageForRequest(limited, {settings_.root.string(), virtualPath}, std::move(request));
    try {
      const PageMemoryBudget memory(settings_.maxMemory);
      failure = runPage(parsed->result, page,
                        {std::nullopt, std::chrono::steady_clock::now() + settings_.scriptTimeout, settings_.endPages});
    } catch (const platform::PageAbort& abort) {
      if (raised(settings_.endPages)) return stoppingResponse();
      failure = hostFailure(abort.what(), virtualPath);
    } catch (const std::bad_alloc&) {
      // Past its budget even while its error was raised: the page ends here.
      failure = PageError{platform::outOfMemoryError(), virtualPath, 0};
    }
    diagnostics = formatDiagnostics(*page.diagnostics, "tavrin-popup serve", failure.has_value(), &serveHint);
    if (!failure) {
      if (const std::optional<std::string> refused = applyHead(page.response->head(), response)) {
        failure = hostFailure(*refused, virtualPath);
      }
    }
  } catch (const std::exception& error) {
    // A page that cannot be read or exhausts memory is that page's failure; the worker goes on.
    failure = hostFailure(error.what(), virtualPath);
  }

  response.body() = output.text();
  if (failure) {
    const std::string report = failure->report();
    response.result(http::status::internal_server_error);
    response.body() += reportAsHtml(report);
    errors_.write("tavrin-popup serve: " + requestLine + " (" + file.string() + ")\n" + report + diagnostics);
  } else if (!diagnostics.empty()) {
    errors_.write(diagnostics);
  }
  response.prepare_payload();
  return response;
}

}  // namespace tavrin::host::serve
