#pragma once
// Mapping virtual paths to physical ones, and reading paths written for Windows servers.

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

// "/a/b.xml" maps under the document root; a path without a leading "/" is
// relative to the page's virtual folder; "\" counts as "/"; a trailing "/" is
// kept, except on the root itself. A path that climbs
// above the root raises an AutomationError. `documentRoot` is absolute, and so is the result.
std::string mapVirtualPath(std::string_view documentRoot, std::string_view pageVirtualPath,
                           std::string_view virtualPath);

// Adds the "/"-separated segments of `path` to `folders`, resolving "." and "..";
// false when ".." would climb above the first folder.
bool appendPathSegments(std::vector<std::string_view>& folders, std::string_view path);

// A physical path as the file system here reads it: "\" is a folder separator.
std::string nativePhysicalPath(std::string_view physicalPath);

}  // namespace tavrin::platform
