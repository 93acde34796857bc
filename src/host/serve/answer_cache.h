#pragma once
// Whole answers of pages whose answer depends only on the request and the files
// they read, kept under a key of those inputs and given again while every one of
// those files is the same: looked at again at most once a second, as the other
// caches of the site are. Bounded in bytes, the least recently used going first.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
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
  std::shared_ptr<const AnswerInputs> inputsOf(const std::string& page);
  // Keeps what the newest parse of `page` told.
  void learn(const std::string& page, std::shared_ptr<const AnswerInputs> inputs);

  // The answer kept under `key`, if its files are still those it came from.
  std::optional<StringResponse> find(const std::string& key);
  // Keeps `answer` under `key`, unless one of its files changed so lately that a cache beneath
  // (the page cache, the shared menus) may not have seen the change yet, or it would not fit.
  void store(const std::string& key, const StringResponse& answer, std::vector<AnswerSource> sources);

  std::size_t bytes();

 private:
  struct Entry {
    std::string key;
    StringResponse answer;
    std::vector<AnswerSource> sources;
    std::size_t bytes = 0;
    mutable std::atomic<std::int64_t> checked{0};  // steady-clock nanoseconds of the last look at the sources
  };
  using Entries = std::list<std::shared_ptr<const Entry>>;

  bool stillCurrent(const Entry& entry) const;
  void evictTo(std::size_t limit);

  const std::size_t maxBytes_;
  const platform::FileRoot root_;
  std::mutex lock_;
  Entries entries_;  // the most recently used first
  std::unordered_map<std::string, Entries::iterator> index_;
  std::unordered_map<std::string, std::shared_ptr<const AnswerInputs>> inputs_;
  std::size_t bytes_ = 0;
};

}  // namespace tavrin::host::serve
