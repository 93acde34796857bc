#include "platform/files/site_root.h"

#include <filesystem>

#include "platform/automation/error.h"

namespace tavrin::platform {
namespace {

thread_local const std::string* currentRoot = nullptr;

namespace fs = std::filesystem;

fs::path absoluteNormal(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

// Followed through its links as far as it exists; the rest, not there yet, as written.
fs::path resolved(const fs::path& path) {
  const fs::path absolute = absoluteNormal(path);
  std::error_code error;
  fs::path real = fs::weakly_canonical(absolute, error);
  return error ? absolute : real;
}

bool isUnder(const fs::path& path, const fs::path& root) {
  auto part = path.begin();
  for (const fs::path& folder : root) {
    if (folder.empty()) continue;  // the empty last part of a root written with a trailing "/"
    if (part == path.end() || *part != folder) return false;
    ++part;
  }
  return true;
}

}  // namespace

SiteRootScope::SiteRootScope(std::string root) : previous_(currentRoot), root_(std::move(root)) {
  currentRoot = &root_;
}

SiteRootScope::~SiteRootScope() { currentRoot = previous_; }

std::string confineToSiteRoot(std::string_view path, std::string_view given) {
  const fs::path real = resolved(fs::path(path));
  if (currentRoot != nullptr && !isUnder(real, resolved(*currentRoot))) {
    // A link is named by where it leads, since the path as written may look inside.
    const bool throughLink = real != absoluteNormal(fs::path(path));
    throw AutomationError(errsource::kFileSystem, errnum::kPermissionDenied,
                          "Permission denied: " + std::string(given) + " lies outside the site root " + *currentRoot +
                              (throughLink ? " (a link leads to " + real.string() + ")" : std::string()));
  }
  return real.string();
}

}  // namespace tavrin::platform
