#pragma once
// Static files: their type, validators, conditional and range answers, and
// the body read from the file in chunks.

#include <filesystem>

#include "host/serve/site_response.h"

namespace tavrin::host::serve {

// The answer to GET or HEAD for the regular file at `file` (already checked to lie
// inside the site): 200, 206, 304 or 416, or 404 when it cannot be opened as a regular file.
SiteResponse serveStaticFile(const SiteRequest& request, const std::filesystem::path& file);

}  // namespace tavrin::host::serve
