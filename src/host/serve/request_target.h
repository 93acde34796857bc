#pragma once
// A request's target as a path inside the site: decoded and normalised once,
// checked before anything opens a file, so that no URL reaches outside the root.

#include <filesystem>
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

// The physical path of `path` (from parseRequestTarget) under `root`, which is absolute and normal.
std::filesystem::path physicalPath(const std::filesystem::path& root, std::string_view path);

// `physical` with every link followed, when it exists and stays under `canonicalRoot`
// (the root with its own links followed); nothing otherwise.
std::optional<std::filesystem::path> resolveInsideRoot(const std::filesystem::path& canonicalRoot,
                                                       const std::filesystem::path& physical);

}  // namespace tavrin::host::serve
