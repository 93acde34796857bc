#pragma once
// A request's target as a path inside the site: decoded and normalised once,
// checked before anything opens a file, so that no URL reaches outside the root.

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::host::serve {

struct RequestTarget {
  std::string path;   // decoded, "/" then segments joined by "/"; never "." or ".." segments
  std::string query;  // as sent, without the "?"
  bool endsInSlash = false;
};

// Nothing for a target that no file may answer (400): not a path or an
// absolute URL, a bad or encoded "/" or "\" escape, a backslash, NUL or any
// other control byte, or ".." above the root.
std::optional<RequestTarget> parseRequestTarget(std::string_view target);

// `path` percent-encoded again for a header such as Location: "/" and unreserved bytes stay.
std::string encodePath(std::string_view path);

}  // namespace tavrin::host::serve
