#include "host/serve/page_cache.h"

#include "host/pagerun/input_file.h"

namespace tavrin::host::serve {
namespace {

bool unchanged(const ParsedPage& page) {
  for (const auto& [file, identity] : page.files) {
    if (platform::identityOf(file) != identity) return false;
  }
  return true;
}

}  // namespace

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
  // The identity of the version read, taken before its read: a page changed during the read is read again next time.
  platform::FileIdentity identity;
  auto parsed = std::make_shared<ParsedPage>();
  parsed->result = parsePage(readPageFile(location.physicalPath, &identity), location);
  // A page changed so recently that a further change might keep its identity is parsed again until it settles.
  if (!platform::isSettled(identity)) return parsed;
  parsed->files.emplace_back(location.physicalPath, identity);
  for (const PageFile& file : parsed->result.program.files) {
    if (file.physicalPath.empty() || file.physicalPath == location.physicalPath) continue;
    const std::optional<platform::FileIdentity> included = platform::identityOf(file.physicalPath);
    // An include that is gone (a page with a syntax error over it) is looked for again each time.
    if (!included || !platform::isSettled(*included)) return parsed;
    parsed->files.emplace_back(file.physicalPath, *included);
  }
  const std::lock_guard guard(lock_);
  pages_[key] = parsed;
  return parsed;
}

}  // namespace tavrin::host::serve
