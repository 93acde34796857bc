#pragma once
// What a request's header must say before its body is read or it is answered:
// how its body is framed, which host it names, what it expects of the server.

#include <boost/beast/http/message.hpp>
#include <optional>
#include <string>

#include "host/serve/site_response.h"

namespace tavrin::host::serve {

struct FramingRefusal {
  http::status status;
  std::string detail;
};

// Refuses a Transfer-Encoding that does not end in chunked (`chunked` is the
// parser's reading), a missing, repeated or malformed Host, and an Expect other
// than 100-continue.
std::optional<FramingRefusal> refuseFraming(const http::request_header<>& header, bool chunked);

// True when the client waits for "100 Continue" before it sends its body.
bool expectsContinue(const http::request_header<>& header);

// A Host value: a name, an IPv4 address or a bracketed IPv6 one, with an optional port; or empty.
bool isValidHost(std::string_view host);

}  // namespace tavrin::host::serve
