#pragma once
// The request and response types the server passes between its parts.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <variant>

#include "host/serve/file_range_body.h"

namespace tavrin::host::serve {

namespace http = boost::beast::http;

using SiteRequest = http::request<http::string_body>;
using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<FileRangeBody>;

// Either a body in memory (pages, the server's own answers) or a range of a file.
using SiteResponse = std::variant<StringResponse, FileResponse>;

}  // namespace tavrin::host::serve
