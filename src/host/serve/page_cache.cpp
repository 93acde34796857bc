#include "host/serve/page_cache.h"

#include "host/pagerun/host_errors.h"
#include "platform/automation/page_abort.h"
#include "platform/files/confined_file.h"
#include "platform/files/whole_file.h"

namespace tavrin::host::serve {
namespace {

bool unchanged(const ParsedPage& page, const PageLocation& location,
               const std::optional<platform::FileIdentity>& pageNow) {
  for (const auto& [file, identity] : page.files) {
    const bool known = pageNow && file == location.physicalPath;
    if ((known ? pageNow : platform::identityInRoot(location.files, file)) != identity) return false;
  }
  return true;
}

// The page's bytes, one version of them, with that version's identity.
platform::WholeFile readPage(const PageLocation& location) {
  const std::string& path = location.physicalPath;
  const platform::RegularFile file = platform::openRegularFileInRoot(location.files, path);
  if (file.error) throw HostError("cannot open '" + path + "': " + file.error.message());
  platform::WholeFile page = platform::readWholeFile(file.descriptor.get());
  if (page.error == platform::fileChangingError()) {
    throw platform::PageAbort(platform::PageAbort::Reason::FileChanging,
                              "the page '" + location.virtualPath + "' kept changing while it was read");
  }
  if (page.error) throw HostError("cannot read '" + path + "': " + page.error.message());
  return page;
}

}  // namespace

std::shared_ptr<const ParsedPage> PageCache::page(const PageLocation& location,
                                                  const std::optional<platform::FileIdentity>& pageNow) {
  // The virtual path is part of the key: reports and virtual includes depend on it.
  const std::string key = location.physicalPath + '\n' + location.virtualPath;
  std::shared_ptr<const ParsedPage> cached;
  {
    const std::lock_guard guard(lock_);
    const auto found = pages_.find(key);
    if (found != pages_.end()) cached = found->second;
  }
  // Checked outside the lock: the files are looked at on every request.
  if (cached && unchanged(*cached, location, pageNow)) return cached;
  const platform::WholeFile bytes = readPage(location);
  auto parsed = std::make_shared<ParsedPage>();
  parsed->result = parsePage(bytes.bytes, location);
  parsed->answerInputs = parsed->result ? answerInputsOf(parsed->result.program)
                                        : AnswerInputs{"it does not parse", {}, false};
  parsed->files.emplace_back(location.physicalPath, bytes.identity);
  // Every identity was taken before its file's read; a file changed so recently
  // that a further change might keep its identity is parsed again until it settles.
  bool settled = platform::isSettled(bytes.identity);
  const std::lock_guard guard(lock_);
  for (const PageFile& file : parsed->result.program.files) {
    if (file.physicalPath.empty() || file.physicalPath == location.physicalPath) continue;
    parsed->files.emplace_back(file.physicalPath, file.identity);
    if (file.identity) {
      settled = settled && platform::isSettled(*file.identity);
      included_.emplace(file.identity->device, file.identity->inode);
    }
  }
  if (settled) pages_[key] = parsed;
  return parsed;
}

bool PageCache::isIncluded(const struct stat& status) {
  const std::lock_guard guard(lock_);
  return included_.contains({status.st_dev, status.st_ino});
}

}  // namespace tavrin::host::serve
