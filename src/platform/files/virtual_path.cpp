#include "platform/files/virtual_path.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/automation/error.h"

namespace tavrin::platform {
namespace {

std::string withForwardSlashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::string_view folderOf(std::string_view virtualPath) {
  const std::size_t slash = virtualPath.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : virtualPath.substr(0, slash);
}

// The root comes absolute from the host: reading the working directory here
// would tie every page to whatever folder the process happens to be in.
std::string normalRoot(std::string_view documentRoot) {
  std::string text = std::filesystem::path(documentRoot).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool appendPathSegments(std::vector<std::string_view>& folders, std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (folders.empty()) return false;
      folders.pop_back();
      continue;
    }
    folders.push_back(segment);
  }
  return true;
}

std::string mapVirtualPath(std::string_view documentRoot, std::string_view pageVirtualPath,
                           std::string_view virtualPath) {
  const std::string path = withForwardSlashes(virtualPath);
  const std::string page = withForwardSlashes(pageVirtualPath);
  std::vector<std::string_view> folders;
  bool insideRoot = true;
  if (path.empty() || path.front() != '/') insideRoot = appendPathSegments(folders, folderOf(page));
  insideRoot = insideRoot && appendPathSegments(folders, path);
  if (!insideRoot) {
    throw AutomationError(errsource::kPageHost, errnum::kPathFileAccess,
                          "The path '" + std::string(virtualPath) + "' climbs above the site root");
  }
  std::string physical = normalRoot(documentRoot);
  for (std::string_view folder : folders) {
    if (physical.back() != '/') physical += '/';
    physical.append(folder);
  }
  // "/menus/" names the folder as a folder, and the result says so as well; the root stays as the host gave it.
  if (!folders.empty() && path.back() == '/') physical += '/';
  return physical;
}

std::string nativePhysicalPath(std::string_view physicalPath) { return withForwardSlashes(physicalPath); }

}  // namespace tavrin::platform
