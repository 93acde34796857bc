#include "platform/xml/document_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/automation/page_abort.h"
#include "platform/files/file_identity.h"
#include "platform/files/file_reads.h"
#include "platform/files/regular_file.h"
#include "platform/files/whole_file.h"

namespace tavrin::platform::xml {
namespace {

using Clock = std::chrono::steady_clock;

// A path as one root confines it: the same path under another root, or with
// links followed where they were not, may name another file or none.
struct PathKeyView {
  std::string_view folder;
  bool followLinks = false;
  std::string_view path;

  bool operator==(const PathKeyView&) const = default;
};

struct PathKey {
  std::string folder;
  bool followLinks = false;
  std::string path;

  operator PathKeyView() const { return {folder, followLinks, path}; }
};

struct PathKeyHash {
  using is_transparent = void;
  std::size_t operator()(PathKeyView key) const {
    const std::hash<std::string_view> hash;
    return hash(key.path) ^ (hash(key.folder) * 31) ^ static_cast<std::size_t>(key.followLinks);
  }
};

struct PathKeyEqual {
  using is_transparent = void;
  bool operator()(PathKeyView left, PathKeyView right) const { return left == right; }
};

// Paths remembered at most; past that an old one is forgotten, which only costs its next load a look at the file.
constexpr std::size_t kMaxPaths = 4096;

class DocumentCache {
 public:
  // The tree for `key` when the file there was found unchanged less than the recheck interval before `now`.
  std::shared_ptr<const Tree> findRecent(PathKeyView key, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto path = paths_.find(key);
    if (path == paths_.end() || now - path->second.checked >= recheckInterval_) return nullptr;
    const auto found = index_.find(path->second.identity);
    if (found == index_.end()) {
      paths_.erase(path);
      return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, found->second);  // now the most recently used
    return found->second->tree;
  }

  std::shared_ptr<const Tree> find(const FileIdentity& identity) {
    const std::lock_guard lock(mutex_);
    const auto found = index_.find(identity);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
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

  // That the file at `key` was opened inside its root at `checked` and had `identity`, a cached one.
  void remember(PathKeyView key, const FileIdentity& identity, Clock::time_point checked) {
    const std::lock_guard lock(mutex_);
    if (!index_.contains(identity)) return;
    if (const auto path = paths_.find(key); path != paths_.end()) {
      path->second = {identity, checked};
      return;
    }
    if (paths_.size() >= kMaxPaths) paths_.erase(paths_.begin());
    paths_.emplace(PathKey{std::string(key.folder), key.followLinks, std::string(key.path)},
                   PathCheck{identity, checked});
  }

  void forget(PathKeyView key) {
    const std::lock_guard lock(mutex_);
    if (const auto path = paths_.find(key); path != paths_.end()) paths_.erase(path);
  }

  void setLimit(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    limit_ = bytes;
    shrinkTo(limit_);
    if (limit_ == 0) paths_.clear();
  }

  void setRecheckInterval(Clock::duration interval) {
    const std::lock_guard lock(mutex_);
    recheckInterval_ = interval;
  }

  std::size_t bytes() {
    const std::lock_guard lock(mutex_);
    return bytes_;
  }

  std::size_t limit() {
    const std::lock_guard lock(mutex_);
    return limit_;
  }

  Clock::duration recheckInterval() {
    const std::lock_guard lock(mutex_);
    return recheckInterval_;
  }

 private:
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const Tree> tree;
    std::size_t bytes;
  };
  struct PathCheck {
    FileIdentity identity;
    Clock::time_point checked;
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
  // A path whose tree has gone keeps its entry until it is next looked up.
  std::unordered_map<PathKey, PathCheck, PathKeyHash, PathKeyEqual> paths_;
  std::size_t bytes_ = 0;
  std::size_t limit_ = kDefaultDocumentCacheBytes;
  Clock::duration recheckInterval_ = kDefaultDocumentRecheckInterval;
};

DocumentCache& cache() {
  static DocumentCache instance;
  return instance;
}

}  // namespace

ParseResult loadFile(CopyOnWriteTree& tree, const std::string& path, const FileRoot& root) {
  noteFileRead(path);
  const PathKeyView key{root.folder, root.followLinks, path};
  // Taken before the file is looked at, so that the time trusted starts no later than the look.
  const Clock::time_point now = Clock::now();
  if (std::shared_ptr<const Tree> recent = cache().findRecent(key, now)) {
    tree = CopyOnWriteTree(std::move(recent));
    return {};
  }
  const RegularFile file = openRegularFileInRoot(root, path);
  if (file.error) {
    cache().forget(key);
    tree = CopyOnWriteTree();
    return {.description = "The file \"" + path + "\" cannot be opened: " + file.error.message()};
  }
  auto parsed = std::make_unique<Tree>();
  struct stat status {};
  FileIdentity identity;
  ParseResult result;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kWholeFileAttempts) {
      cache().forget(key);
      tree = CopyOnWriteTree();
      throw PageAbort(PageAbort::Reason::FileChanging, "the file \"" + path + "\" kept changing while it was read");
    }
    if (attempt > 0) pauseBeforeRereading(attempt);
    if (::fstat(file.descriptor.get(), &status) != 0 || ::lseek(file.descriptor.get(), 0, SEEK_SET) != 0) {
      cache().forget(key);
      tree = CopyOnWriteTree();
      return {.description = "The file \"" + path + "\" cannot be read: " + std::generic_category().message(errno)};
    }
    identity = identityOf(status);
    if (std::shared_ptr<const Tree> cached = cache().find(identity)) {
      cache().remember(key, identity, now);
      tree = CopyOnWriteTree(std::move(cached));
      return {};
    }
    result = parseFile(*parsed, file.descriptor.get(), static_cast<std::uintmax_t>(status.st_size), path);
    // Parsed from one version only when the file is the same after the parse as before it.
    if (heldStill(file.descriptor.get(), identity)) break;
  }
  cache().forget(key);
  if (result && isSettled(identity) && cache().admits(parsed->memoryBytes())) {
    try {
      // The copy has no room to spare, as the parse may have.
      auto shared = std::make_shared<const Tree>(*parsed);
      cache().add(identity, shared);
      cache().remember(key, identity, now);
      tree = CopyOnWriteTree(std::move(shared));
      return result;
    } catch (const std::bad_alloc&) {
      // Without room for a copy the file is simply not cached.
    }
  }
  tree = CopyOnWriteTree(std::move(parsed));
  return result;
}

void setDocumentCacheLimit(std::size_t bytes) { cache().setLimit(bytes); }

std::size_t documentCacheBytes() { return cache().bytes(); }

std::size_t documentCacheLimit() { return cache().limit(); }

void setDocumentRecheckInterval(Clock::duration interval) { cache().setRecheckInterval(interval); }

Clock::duration documentRecheckInterval() { return cache().recheckInterval(); }

}  // namespace tavrin::platform::xml
