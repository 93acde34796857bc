#include "platform/xml/document_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "platform/automation/page_abort.h"
#include "platform/files/file_identity.h"
#include "platform/files/file_reads.h"
#include "platform/files/regular_file.h"
#include "platform/files/whole_file.h"

namespace tavrin::platform::xml {
namespace {

class DocumentCache {
 public:
  std::shared_ptr<const Tree> find(const FileIdentity& identity) {
    const std::lock_guard lock(mutex_);
    const auto found = index_.find(identity);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);  // now the most recently used
    return found->second->tree;
  }

  // Whether a tree of that size would be kept, asked before it is copied.
  bool admits(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    return bytes <= limit_;
  }

  void add(const FileIdentity& identity, std::shared_ptr<const Tree> tree) {
    const std::size_t bytes = tree->memoryBytes();
    const std::lock_guard lock(mutex_);
    if (bytes > limit_ || index_.contains(identity)) return;
    entries_.push_front({identity, std::move(tree), bytes});
    index_.emplace(identity, entries_.begin());
    bytes_ += bytes;
    shrinkTo(limit_);
  }

  void setLimit(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    limit_ = bytes;
    shrinkTo(limit_);
  }

  std::size_t bytes() {
    const std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const Tree> tree;
    std::size_t bytes;
  };

  void shrinkTo(std::size_t limit) {
    while (bytes_ > limit) {
      const Entry& oldest = entries_.back();
      bytes_ -= oldest.bytes;
      index_.erase(oldest.identity);
      entries_.pop_back();
    }
  }

  std::mutex mutex_;
  std::list<Entry> entries_;  // the most recently used first
  std::unordered_map<FileIdentity, std::list<Entry>::iterator, FileIdentityHash> index_;
  std::size_t bytes_ = 0;
  std::size_t limit_ = kDefaultDocumentCacheBytes;
};

DocumentCache& cache() {
  static DocumentCache instance;
  return instance;
}

}  // namespace

ParseResult loadFile(Tree& tree, const std::string& path, const FileRoot& root) {
  noteFileRead(path);
  const RegularFile file = openRegularFileInRoot(root, path);
  if (file.error) {
    tree.clear();
    return {.description = "The file \"" + path + "\" cannot be opened: " + file.error.message()};
  }
  struct stat status {};
  FileIdentity identity;
  ParseResult result;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kWholeFileAttempts) {
      tree.clear();
      throw PageAbort(PageAbort::Reason::FileChanging, "the file \"" + path + "\" kept changing while it was read");
    }
    if (attempt > 0) pauseBeforeRereading(attempt);
    if (::fstat(file.descriptor.get(), &status) != 0 || ::lseek(file.descriptor.get(), 0, SEEK_SET) != 0) {
      tree.clear();
      return {.description = "The file \"" + path + "\" cannot be read: " + std::generic_category().message(errno)};
    }
    identity = identityOf(status);
    if (const std::shared_ptr<const Tree> cached = cache().find(identity)) {
      tree = *cached;
      return {};
    }
    result = parseFile(tree, file.descriptor.get(), static_cast<std::uintmax_t>(status.st_size), path);
    // Parsed from one version only when the file is the same after the parse as before it.
    if (heldStill(file.descriptor.get(), identity)) break;
  }
  if (result && isSettled(identity) && cache().admits(tree.memoryBytes())) {
    try {
      cache().add(identity, std::make_shared<const Tree>(tree));
    } catch (const std::bad_alloc&) {
      // Without room for a copy the file is simply not cached.
    }
  }
  return result;
}

void setDocumentCacheLimit(std::size_t bytes) { cache().setLimit(bytes); }

std::size_t documentCacheBytes() { return cache().bytes(); }

}  // namespace tavrin::platform::xml
