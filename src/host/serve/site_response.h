#pragma once
// The request and response types the server passes between its parts.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <variant>

#include "host/serve/file_range_body.h"
#include "host/serve/shared_body.h"

namespace tavrin::host::serve {

namespace http = boost::beast::http;

using SiteRequest = http::request<http::string_body>;
using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<FileRangeBody>;
using SharedResponse = http::response<SharedBody>;

// A body in memory (pages, the server's own answers), a range of a file, or a kept answer's body.
using SiteResponse = std::variant<StringResponse, FileResponse, SharedResponse>;

}  // namespace tavrin::host::serve
