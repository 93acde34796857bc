#include "host/serve/page_cache.h"

#include <sys/stat.h>

#include "host/pagerun/input_file.h"

namespace tavrin::host::serve {
namespace {

bool unchanged(const ParsedPage& page) {
  for (const auto& [file, identity] : page.files) {
    if (identityOf(file) != identity) return false;
  }
  return true;
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::shared_ptr<const ParsedPage> PageCache::page(const PageLocation& location) {
  // The virtual path is part of the key: reports and virtual includes depend on it.
  const std::string key = location.physicalPath + '\n' + location.virtualPath;
  std::shared_ptr<const ParsedPage> cached;
  {
    const std::lock_guard guard(lock_);
    const auto found = pages_.find(key);
    if (found != pages_.end()) cached = found->second;
  }
  // Checked outside the lock: the files are looked at on every request.
  if (cached && unchanged(*cached)) return cached;
  // The page's identity is taken before its read, so that a page changed during the read is read again next time.
  const std::optional<FileIdentity> identity = identityOf(location.physicalPath);
  auto parsed = std::make_shared<ParsedPage>();
  parsed->result = parsePage(readInputFile(location.physicalPath), location);
  if (!identity) return parsed;
  parsed->files.emplace_back(location.physicalPath, *identity);
  for (const PageFile& file : parsed->result.program.files) {
    if (file.physicalPath.empty() || file.physicalPath == location.physicalPath) continue;
    const std::optional<FileIdentity> included = identityOf(file.physicalPath);
    // An include that is gone (a page with a syntax error over it) is looked for again each time.
    if (!included) return parsed;
    parsed->files.emplace_back(file.physicalPath, *included);
  }
  const std::lock_guard guard(lock_);
  pages_[key] = parsed;
  return parsed;
}

}  // namespace tavrin::host::serve
