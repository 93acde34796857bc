// Request targets through the server's path mapping: whatever the bytes, a
// mapped path names no place outside the site, before or after its links are followed.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/serve/request_target.h"

namespace {

namespace fs = std::filesystem;

// A site with a file, a folder, a link back inside and links that lead out.
struct Site {
  fs::path root;
  fs::path canonicalRoot;

  Site() {
    root = fs::temp_directory_path() / ("tavrin-fuzz-site-" + std::to_string(::getpid())) / "site";
    fs::create_directories(root / "sub");
    std::ofstream(root / "index.html") << "inside";
    std::ofstream(root / "sub" / "a.txt") << "inside";
    std::ofstream(root.parent_path() / "secret.txt") << "outside";
    std::error_code ignored;
    fs::create_symlink("/", root / "out", ignored);
    fs::create_symlink(root.parent_path(), root / "up", ignored);
    fs::create_symlink(root.parent_path() / "secret.txt", root / "secret", ignored);
    fs::create_symlink(root / "sub", root / "in", ignored);
    canonicalRoot = fs::canonical(root);
  }
  ~Site() {
    std::error_code ignored;
    fs::remove_all(root.parent_path(), ignored);
  }
};

bool startsWith(const fs::path& path, const fs::path& prefix) {
  return std::mismatch(prefix.begin(), prefix.end(), path.begin(), path.end()).first == prefix.end();
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Site site;
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const auto mapped = tavrin::host::serve::parseRequestTarget(target);
  if (!mapped) return 0;
  const std::string& path = mapped->path;
  check(!path.empty() && path.front() == '/');
  check(path == "/" || path.back() != '/');
  check(path.find("//") == std::string::npos && path.find('\\') == std::string::npos);
  for (const char c : path) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  for (std::string_view dots : {"/../", "/./"}) check((path + "/").find(dots) == std::string::npos);

  const fs::path physical = tavrin::host::serve::physicalPath(site.root, path);
  check(startsWith(physical.lexically_normal(), site.root));
  if (const auto resolved = tavrin::host::serve::resolveInsideRoot(site.canonicalRoot, physical)) {
    check(startsWith(*resolved, site.canonicalRoot));
  }
  return 0;
}
