#pragma once
// The request as a page reads it: method, query, form, headers, and the server
// variables that describe the connection and the URL.

#include <string>

#include "host/serve/client_origin.h"
#include "host/serve/request_target.h"
#include "host/serve/site_response.h"
#include "platform/pagehost/page.h"

namespace tavrin::host::serve {

struct ConnectionInfo {
  std::string peerAddress;
  unsigned short peerPort = 0;
  std::string localAddress;  // the server's name for a request without Host
  unsigned short localPort = 0;
};

// Every header (HTTP_<NAME> as the page host derives them), URL, PATH_INFO and
// SCRIPT_NAME as `scriptName`, the connection's ends, HTTPS, CONTENT_TYPE and
// CONTENT_LENGTH. HTTP_USER_AGENT is `userAgent`, as the server presents it.
platform::RequestData requestData(const SiteRequest& request, const RequestTarget& target,
                                  const std::string& scriptName, const ClientOrigin& origin,
                                  const ConnectionInfo& connection, const std::string& userAgent);

}  // namespace tavrin::host::serve
