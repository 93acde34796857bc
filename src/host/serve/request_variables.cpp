/*
 * Gathers what a page may ask about its request into one RequestData. Method, headers and form
 * come from the request, the query from the parsed target, the client's address and HTTPS from the
 * ClientOrigin, and the ports from the connection itself. hostName and isFormBody settle the two
 * values that need a rule.
 */
#include "host/serve/request_variables.h"

#include <utility>

#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

std::string hostName(const SiteRequest& request, const ConnectionInfo& connection) {
  const auto host = request.find(http::field::host);
  if (host == request.end()) return connection.localAddress;
  const std::string_view value = host->value();
  // "[::1]:8080" and "example.org:8080" without the port.
  if (value.starts_with('[')) return std::string(value.substr(0, value.find(']') + 1));
  // Without a colon, find gives npos and the whole value is kept.
  return std::string(value.substr(0, value.find(':')));
}

bool isFormBody(const SiteRequest& request) {
  const std::string_view type = request[http::field::content_type];
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  // Compares the start only, so that parameters such as "; charset=utf-8" may follow.
  return type.size() >= kForm.size() && platform::equalsIgnoringCase(type.substr(0, kForm.size()), kForm);
}

}  // namespace

// CONTENT_LENGTH counts the body as received, so a chunked request has one too. REMOTE_HOST
// repeats the address; no name is looked up.
platform::RequestData requestData(const SiteRequest& request, const RequestTarget& target,
                                  const std::string& scriptName, const ClientOrigin& origin,
                                  const ConnectionInfo& connection, const std::string& userAgent) {
  platform::RequestData data;
  data.method = std::string(request.method_string());
  data.queryString = target.query;
  // For other methods and body types the form stays empty, though CONTENT_LENGTH still counts the
  // body.
  if (request.method() == http::verb::post && isFormBody(request)) data.form = request.body();
  for (const auto& field : request) data.headers.emplace_back(field.name_string(), field.value());
  // In the map's own order, so that each goes in at the end without a search.
  std::pair<const char*, std::string> variables[] = {
      {"CONTENT_LENGTH", std::to_string(request.body().size())},
      {"CONTENT_TYPE", std::string(request[http::field::content_type])},
      {"HTTPS", origin.https ? "on" : "off"},
      {"HTTP_USER_AGENT", userAgent},
      {"LOCAL_ADDR", connection.localAddress},
      {"PATH_INFO", scriptName},
      {"REMOTE_ADDR", origin.address},
      {"REMOTE_HOST", origin.address},
      {"REMOTE_PORT", std::to_string(connection.peerPort)},
      {"SCRIPT_NAME", scriptName},
      {"SERVER_NAME", hostName(request, connection)},
      {"SERVER_PORT", std::to_string(connection.localPort)},
      {"SERVER_PORT_SECURE", origin.https ? "1" : "0"},
      {"SERVER_PROTOCOL", request.version() == 10 ? "HTTP/1.0" : "HTTP/1.1"},
      {"URL", scriptName},
  };
  for (auto& [name, value] : variables) {
    // The hint saves the search only while the table above stays sorted; a new variable belongs in
    // its sorted place.
    data.serverVariables.emplace_hint(data.serverVariables.end(), name, std::move(value));
  }
  return data;
}

}  // namespace tavrin::host::serve
