#pragma once
// Static files: their type, validators, conditional and range answers, and
// the body read from the file in chunks.

#include <string_view>

#include "host/serve/site_response.h"
#include "platform/files/file_descriptor.h"

namespace tavrin::host::serve {

// The answer to GET or HEAD for the regular file open at `file`, whose name
// (`name`, its type) was checked before: 200, 206, 304 or 416, or 404 for no regular file.
SiteResponse serveStaticFile(const SiteRequest& request, platform::FileDescriptor file, std::string_view name);

}  // namespace tavrin::host::serve
