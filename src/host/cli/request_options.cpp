/*
 * Turns the request options of a command line into the request a page sees. addRequestOptions
 * binds them to a RequestOptions, which must outlive the parsing since CLI11 writes to it by
 * reference; afterwards requestData and headerValue read it. Headers stay raw text until then and
 * are split on each use.
 */
#include "host/cli/request_options.h"

#include <CLI/CLI.hpp>

#include "platform/automation/date_serial.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

// Splits at the first colon, so "X:  a:b" gives "X" and "a:b". Leading spaces and tabs go,
// trailing ones stay, and a blank value becomes empty. The header must contain a colon, which the
// check on --header ensures.
std::pair<std::string, std::string> splitHeader(const std::string& header) {
  const std::size_t colon = header.find(':');
  std::string value = header.substr(colon + 1);
  value.erase(0, value.find_first_not_of(" \t"));
  return {header.substr(0, colon), value};
}

}  // namespace

void addRequestOptions(CLI::App& command, RequestOptions& options) {
  command.add_option("--query", options.query, "the request's query string, as in \"lang=fr&section=2\"")
      ->type_name("QUERY");
  command.add_option("--form", options.form, "a posted form body, as in \"name=Ann&topic=menus\"")->type_name("BODY");
  command.add_option("--header", options.headers, "a request header, as in \"Accept-Language: fr\"; repeatable")
      ->type_name("\"NAME: VALUE\"")
      ->check([](const std::string& header) -> std::string {
        const std::size_t colon = header.find(':');
        if (colon == 0 || colon == std::string::npos) return "needs \"Name: value\", not '" + header + "'";
        return {};
      });
  command.add_option("--method", options.method, "the request method (default: POST with --form, else GET)")
      ->type_name("METHOD");
  command
      .add_option_function<std::string>(
          "--now",
          [&options](const std::string& text) {
            // Parsed while the option is read, so a bad time ends as a usage message before any
            // page runs.
            options.now = platform::parseIsoDate(text);
            if (!options.now) throw CLI::ValidationError("--now", "needs an ISO-8601 time, not '" + text + "'");
          },
          "a fixed clock for Now, Date and Time, as in 2026-12-22T09:30:00")
      ->type_name("TIME");
  command.add_flag("--include-headers", options.includeHeaders,
                   "writes the status line and headers before the body, as curl -i shows them");
}

std::optional<std::string> headerValue(const RequestOptions& options, std::string_view name) {
  for (const std::string& header : options.headers) {
    auto [headerName, value] = splitHeader(header);
    // Names match in any letter case, and the first match wins over later duplicates.
    if (platform::equalsIgnoringCase(headerName, name)) return value;
  }
  return std::nullopt;
}

platform::RequestData requestData(const RequestOptions& options) {
  platform::RequestData request;
  // An explicit method wins even with a form; an empty form counts as none and gives GET.
  request.method = !options.method.empty() ? options.method : options.form.empty() ? "GET" : "POST";
  request.queryString = options.query;
  request.form = options.form;
  // Repeated headers are all passed on, in command-line order.
  for (const std::string& header : options.headers) request.headers.push_back(splitHeader(header));
  return request;
}

}  // namespace tavrin::host
