/*
 * Builds the server's own small HTML answers. statusResponse makes the complete page, and the
 * other functions add the one header that their status needs. Those headers leave the body alone,
 * so the length set by prepare_payload stays right.
 */
#include "host/serve/status_responses.h"

#include <string>

#include "platform/text/url_encoding.h"

namespace tavrin::host::serve {

StringResponse statusResponse(http::status status, std::string_view detail) {
  StringResponse response{status, 11};
  const std::string title =
      std::to_string(static_cast<unsigned>(status)) + " " + std::string(http::obsolete_reason(status));
  std::string body =
      "<!DOCTYPE html>\r\n<html><head><title>" + title + "</title></head>\r\n<body><h1>" + title + "</h1>\r\n";
  // Encoded because the detail is plain text, in which characters such as < would otherwise be
  // read as markup.
  if (!detail.empty()) body += "<p>" + platform::htmlEncode(detail) + "</p>\r\n";
  body += "</body></html>\r\n";
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.body() = std::move(body);
  // Derives Content-Length from the body, so it must follow the assignment above.
  response.prepare_payload();
  return response;
}

StringResponse redirectResponse(std::string_view location) {
  StringResponse response = statusResponse(http::status::moved_permanently);
  response.set(http::field::location, location);
  return response;
}

StringResponse busyResponse() {
  StringResponse response =
      statusResponse(http::status::service_unavailable, "The file is being rewritten; try again in a moment.");
  // In seconds.
  response.set(http::field::retry_after, "1");
  return response;
}

StringResponse methodNotAllowed(std::string_view allowed) {
  StringResponse response = statusResponse(http::status::method_not_allowed);
  response.set(http::field::allow, allowed);
  return response;
}

}  // namespace tavrin::host::serve
