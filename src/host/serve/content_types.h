#pragma once
// The Content-Type of a static file, by its name's extension.

#include <string_view>

namespace tavrin::host::serve {

// application/octet-stream for an extension not in the table; any letter case.
std::string_view contentTypeFor(std::string_view fileName);

}  // namespace tavrin::host::serve
