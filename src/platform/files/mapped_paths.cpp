/*
 * Remembers what mapVirtualPath returned, in one hash table that all threads share under a mutex.
 * A lookup goes by views of the caller's strings, and only a miss builds the owning key that is
 * stored.
 */
#include "platform/files/mapped_paths.h"

#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/files/virtual_path.h"

namespace tavrin::platform {
namespace {

// What a mapping depends on: a relative path's page folder, and no folder for a path from the root.
struct MappingView {
  std::string_view documentRoot;
  std::string_view pageFolder;
  std::string_view virtualPath;

  bool operator==(const MappingView&) const = default;
};

struct Mapping {
  std::string documentRoot;
  std::string pageFolder;
  std::string virtualPath;

  // Lets the hash and the equality treat stored keys and lookup views alike; find needs both forms
  // to hash the same.
  operator MappingView() const { return {documentRoot, pageFolder, virtualPath}; }
};

struct MappingHash {
  using is_transparent = void;
  std::size_t operator()(MappingView key) const {
    const std::hash<std::string_view> hash;
    std::size_t result = hash(key.virtualPath);
    for (const std::string_view part : {key.pageFolder, key.documentRoot}) {
      result ^= hash(part) + 0x9e3779b97f4a7c15ull + (result << 6) + (result >> 2);
    }
    return result;
  }
};

struct MappingEqual {
  using is_transparent = void;
  bool operator()(MappingView left, MappingView right) const { return left == right; }
};

// Far more than a site's pages map; paths taken from requests cannot grow it past this.
constexpr std::size_t kMaxMappings = 1024;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

class MappedPaths {
 public:
  std::string map(std::string_view documentRoot, std::string_view pageVirtualPath, std::string_view virtualPath) {
    const bool fromRoot = !virtualPath.empty() && isSeparator(virtualPath.front());
    std::string_view pageFolder;
    if (!fromRoot) {
      const std::size_t slash = pageVirtualPath.find_last_of("/\\");
      // Pages "/shop/a.asp" and "/shop/b.asp" both give "/shop" and so share their entries.
      if (slash != std::string_view::npos) pageFolder = pageVirtualPath.substr(0, slash);
    }
    const MappingView key{documentRoot, pageFolder, virtualPath};
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = mappings_.find(key); found != mappings_.end()) return found->second;
    }
    // Mapped with the lock released, so other threads are not held up, and a path that throws
    // leaves the table untouched. Two threads may map the same path at once; try_emplace then
    // keeps the first entry, and both results are equal.
    std::string physical = mapVirtualPath(documentRoot, pageVirtualPath, virtualPath);
    const std::lock_guard lock(mutex_);
    // A full table is emptied whole rather than entry by entry; callers hold copies, so none loses
    // its result.
    if (mappings_.size() >= kMaxMappings) mappings_.clear();
    mappings_.try_emplace(Mapping{std::string(documentRoot), std::string(pageFolder), std::string(virtualPath)},
                          physical);
    return physical;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<Mapping, std::string, MappingHash, MappingEqual> mappings_;
};

}  // namespace

std::string mapVirtualPathOnce(std::string_view documentRoot, std::string_view pageVirtualPath,
                               std::string_view virtualPath) {
  static MappedPaths paths;
  return paths.map(documentRoot, pageVirtualPath, virtualPath);
}

}  // namespace tavrin::platform
