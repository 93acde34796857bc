/*
 * Checks a parsed header before its body is read. refuseFraming returns the first refusal it
 * meets, with the status and text to answer, or nothing when reading may go on. Session::onHeader
 * calls it first and expectsContinue only later, so the Expect found there is already known to be
 * 100-continue. isValidHost splits a Host value into name and port and checks the form of each,
 * looking nothing up.
 */
#include "host/serve/request_framing.h"

#include <boost/asio/ip/address_v6.hpp>

#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// unreserved, pct-encoded and sub-delims, as a reg-name or an IPv4 address has them.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '%' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' ||
         c == '+' || c == ',' || c == ';' || c == '=';
}

// Empty text passes: isValidHost hands it over for a Host without a port.
bool isPort(std::string_view text) {
  if (text.size() > 5) return false;
  for (const char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

}  // namespace

// In "[::1]:8080" the bracket closes at index 4, so "::1" is parsed as IPv6 and "8080" is left as
// the port.
bool isValidHost(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    boost::system::error_code failure;
    boost::asio::ip::make_address_v6(host.substr(1, close - 1), failure);
    if (failure) return false;
    // Already checked as an address; its colons would fail the name check below.
    name = {};
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    // The first colon splits, so an unbracketed "::1" leaves ":1" as the port and is refused.
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  for (const char c : name) {
    if (!isNameCharacter(c)) return false;
  }
  return isPort(port);
}

std::optional<FramingRefusal> refuseFraming(const http::request_header<>& header, bool chunked) {
  // Read as no body, the rest would be taken for the next request (RFC 9112, 6.3).
  if (header.find(http::field::transfer_encoding) != header.end() && !chunked) {
    return FramingRefusal{http::status::bad_request, "The request's Transfer-Encoding does not end in chunked."};
  }
  const auto [first, end] = header.equal_range(http::field::host);
  if (first == end) {
    if (header.version() >= 11) return FramingRefusal{http::status::bad_request, "An HTTP/1.1 request must name its Host."};
  } else if (std::next(first) != end) {
    return FramingRefusal{http::status::bad_request, "The request names its Host more than once."};
  } else if (!isValidHost(first->value())) {
    return FramingRefusal{http::status::bad_request, "The request's Host is no host name."};
  }
  if (const auto expect = header.find(http::field::expect);
      expect != header.end() && !platform::equalsIgnoringCase(expect->value(), "100-continue")) {
    return FramingRefusal{http::status::expectation_failed, "The server meets no expectation but 100-continue."};
  }
  return std::nullopt;
}

// HTTP/1.0 has no interim answers, so such a client gets none even if it sends the field.
bool expectsContinue(const http::request_header<>& header) {
  const auto expect = header.find(http::field::expect);
  return header.version() >= 11 && expect != header.end() &&
         platform::equalsIgnoringCase(expect->value(), "100-continue");
}

}  // namespace tavrin::host::serve
