#pragma once
// The answers the server gives itself, when no page or file answers a request.

#include <string_view>

#include "host/serve/site_response.h"

namespace tavrin::host::serve {

// A short HTML page naming the status, with `detail` (plain text) under it.
StringResponse statusResponse(http::status status, std::string_view detail = {});

// 301 to `location` (already encoded for a header).
StringResponse redirectResponse(std::string_view location);

// 503 for a file that is being rewritten, to be asked for again in a moment.
StringResponse busyResponse();

// 405 listing the methods that the resource allows.
StringResponse methodNotAllowed(std::string_view allowed);

}  // namespace tavrin::host::serve
