#pragma once
// Whole answers of pages whose answer depends only on the request and the files
// they read, kept under a key of those inputs and given again while every one of
// those files is the same: looked at again at most once a second, as the other
// caches of the site are. Bounded in bytes; past the bound the least recently
// used go first, an answer used since it was last ranked getting a second chance.
//
// Finding an answer takes a shared lock of one of several shards and copies no
// body: many network threads find the same answer at once without waiting on
// one another.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/script/answer_cacheability.h"
#include "host/serve/site_response.h"
#include "platform/files/confined_file.h"
#include "platform/files/file_identity.h"

namespace tavrin::host::serve {

inline constexpr std::size_t kDefaultAnswerCacheBytes = std::size_t{64} << 20;

// A file an answer came from, with the identity it had before it was read.
struct AnswerSource {
  std::string path;
  std::optional<platform::FileIdentity> identity;  // none: it was looked for and not there
  bool insideRoot = false;  // looked at as the page cache does (links as the site follows them), else by path
};

// Safe from any thread.
class AnswerCache {
 public:
  AnswerCache(std::size_t maxBytes, platform::FileRoot root) : maxBytes_(maxBytes), root_(std::move(root)) {}

  // What the page at `page` reads, as its last parse told; none before one, or when its answers cannot be kept.
  std::shared_ptr<const AnswerInputs> inputsOf(const std::string& page) const;
  // Keeps what the newest parse of `page` told.
  void learn(const std::string& page, std::shared_ptr<const AnswerInputs> inputs);

  // The answer kept under `key`, if its files are still those it came from; its body is the kept one, shared.
  std::optional<SharedResponse> find(const std::string& key);
  // Keeps `answer` under `key`, unless one of its files changed so lately that a cache beneath
  // (the page cache, the shared menus) may not have seen the change yet, or it would not fit.
  void store(const std::string& key, const StringResponse& answer, std::vector<AnswerSource> sources);

  std::size_t bytes() const;

 private:
  struct Entry;
  using Ranking = std::list<std::shared_ptr<const Entry>>;  // by the use last ranked, the most recent first
  struct Entry {
    std::string key;
    http::response_header<> head;
    std::shared_ptr<const std::string> body;
    std::vector<AnswerSource> sources;
    std::size_t bytes = 0;
    mutable std::atomic<std::int64_t> checked{0};  // steady-clock nanoseconds of the last look at the sources
    mutable std::atomic<std::uint64_t> used{0};    // the use count when last found or kept
    mutable std::uint64_t ranked = 0;              // `used` when last placed in the ranking; under order_
    mutable Ranking::iterator place;               // under order_
  };
  struct Shard {
    mutable std::shared_mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const Entry>> entries;
  };

  Shard& shardOf(const std::string& key);
  void markUsed(const Entry& entry);
  bool stillCurrent(const Entry& entry) const;
  // Under order_: takes `entry` out of its shard and the ranking, if it is still the one kept under its key.
  void removeLocked(const std::shared_ptr<const Entry>& entry);
  void evictLocked();

  const std::size_t maxBytes_;
  const platform::FileRoot root_;
  std::array<Shard, 16> shards_;
  std::atomic<std::uint64_t> uses_{0};
  // Changes to what is kept take order_ first, then a shard's lock; lookups take a shard's lock only.
  mutable std::mutex order_;
  Ranking ranking_;
  std::size_t bytes_ = 0;  // under order_
  mutable std::shared_mutex inputsLock_;
  std::unordered_map<std::string, std::shared_ptr<const AnswerInputs>> inputs_;
};

}  // namespace tavrin::host::serve
