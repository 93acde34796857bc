// Request targets through the server's path mapping and the site's confined open:
// whatever the bytes, what gets opened lies inside the site, links followed or not.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/serve/request_target.h"
#include "platform/files/confined_file.h"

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

  for (const bool followLinks : {false, true}) {
    const tavrin::platform::ConfinedFile opened =
        tavrin::platform::openInsideRoot({site.root.string(), followLinks}, path);
    if (opened.error) continue;
    // Where the descriptor really leads, whatever names led there.
    std::error_code failure;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(opened.descriptor.get()), failure);
    check(!failure && startsWith(real, site.canonicalRoot));
  }
  return 0;
}
