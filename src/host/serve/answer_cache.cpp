#include "host/serve/answer_cache.h"

#include <algorithm>
#include <functional>

namespace tavrin::host::serve {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a kept answer is given without looking at its files again.
constexpr std::chrono::seconds kRecheckAfter{1};
// How old every file of an answer must be before it is kept: the caches beneath look at their
// files at most once a second, so after this every one of them has seen the version named here.
constexpr std::chrono::seconds kKeepAfter{2};
// What an entry costs beyond the bytes it holds: the ranking node, the shard slot, the allocations.
constexpr std::size_t kEntryOverhead = 256;

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

bool oldEnough(const std::optional<platform::FileIdentity>& identity) {
  if (!identity) return true;
  const auto age = std::chrono::system_clock::now().time_since_epoch() -
                   std::chrono::nanoseconds(identity->modifiedNanoseconds);
  return age > kKeepAfter;
}

std::size_t sizeOf(const std::string& key, const StringResponse& answer, const std::vector<AnswerSource>& sources) {
  std::size_t bytes = kEntryOverhead + key.size() + answer.body().size() + answer.reason().size();
  for (const auto& field : answer) bytes += field.name_string().size() + field.value().size() + 32;
  for (const AnswerSource& source : sources) bytes += source.path.size() + sizeof(AnswerSource);
  return bytes;
}

}  // namespace

std::shared_ptr<const AnswerInputs> AnswerCache::inputsOf(const std::string& page) const {
  const std::shared_lock guard(inputsLock_);
  const auto found = inputs_.find(page);
  return found == inputs_.end() ? nullptr : found->second;
}

void AnswerCache::learn(const std::string& page, std::shared_ptr<const AnswerInputs> inputs) {
  if (inputs && inputs->refusal) inputs = nullptr;
  {
    // Most runs learn what is known already; they need not hold up the lookups.
    const std::shared_lock guard(inputsLock_);
    const auto found = inputs_.find(page);
    if (found != inputs_.end() && found->second == inputs) return;
  }
  const std::unique_lock guard(inputsLock_);
  inputs_[page] = std::move(inputs);
}

AnswerCache::Shard& AnswerCache::shardOf(const std::string& key) {
  return shards_[std::hash<std::string>{}(key) % shards_.size()];
}

void AnswerCache::markUsed(const Entry& entry) {
  // An answer found again and again, with nothing else used meanwhile, writes nothing that others read.
  if (entry.used.load(std::memory_order_relaxed) != uses_.load(std::memory_order_relaxed)) {
    entry.used.store(uses_.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
}

bool AnswerCache::stillCurrent(const Entry& entry) const {
  for (const AnswerSource& source : entry.sources) {
    const std::optional<platform::FileIdentity> now =
        source.insideRoot ? platform::identityInRoot(root_, source.path) : platform::identityOf(source.path);
    if (now != source.identity) return false;
  }
  return true;
}

std::optional<SharedResponse> AnswerCache::find(const std::string& key) {
  Shard& shard = shardOf(key);
  std::shared_ptr<const Entry> entry;
  {
    const std::shared_lock guard(shard.lock);
    const auto found = shard.entries.find(key);
    if (found == shard.entries.end()) return std::nullopt;
    entry = found->second;
  }
  markUsed(*entry);
  const std::int64_t now = steadyNow();
  const std::int64_t checked = entry->checked.load(std::memory_order_relaxed);
  if (now - checked >= std::chrono::nanoseconds(kRecheckAfter).count()) {
    // Looked at outside any lock: a slow file system holds up no other answer.
    if (!stillCurrent(*entry)) {
      const std::lock_guard guard(order_);
      removeLocked(entry);
      return std::nullopt;
    }
    entry->checked.store(now, std::memory_order_relaxed);
  }
  return SharedResponse(entry->head, entry->body);
}

void AnswerCache::store(const std::string& key, const StringResponse& answer, std::vector<AnswerSource> sources) {
  if (!std::all_of(sources.begin(), sources.end(), [](const AnswerSource& source) { return oldEnough(source.identity); })) {
    return;
  }
  auto entry = std::make_shared<Entry>();
  entry->bytes = sizeOf(key, answer, sources);
  if (entry->bytes > maxBytes_) return;
  entry->key = key;
  entry->head = answer.base();
  entry->body = std::make_shared<const std::string>(answer.body());
  entry->sources = std::move(sources);
  entry->checked.store(steadyNow(), std::memory_order_relaxed);
  entry->used.store(uses_.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  entry->ranked = entry->used.load(std::memory_order_relaxed);

  Shard& shard = shardOf(key);
  const std::lock_guard order(order_);
  // Only a holder of order_ changes a shard: looking without its lock is safe here.
  if (const auto found = shard.entries.find(key); found != shard.entries.end()) {
    const std::shared_ptr<const Entry> old = found->second;
    removeLocked(old);
  }
  ranking_.push_front(entry);
  entry->place = ranking_.begin();
  bytes_ += entry->bytes;
  {
    const std::unique_lock guard(shard.lock);
    shard.entries.emplace(key, std::move(entry));
  }
  evictLocked();
}

void AnswerCache::removeLocked(const std::shared_ptr<const Entry>& entry) {
  Shard& shard = shardOf(entry->key);
  const std::unique_lock guard(shard.lock);
  const auto found = shard.entries.find(entry->key);
  if (found == shard.entries.end() || found->second != entry) return;
  bytes_ -= entry->bytes;
  ranking_.erase(entry->place);
  shard.entries.erase(found);
}

void AnswerCache::evictLocked() {
  // Each answer gets one second chance per round, however often lookups find it meanwhile.
  std::size_t chances = ranking_.size();
  while (bytes_ > maxBytes_ && !ranking_.empty()) {
    const std::shared_ptr<const Entry> oldest = ranking_.back();
    const std::uint64_t used = oldest->used.load(std::memory_order_relaxed);
    if (used != oldest->ranked && chances > 0) {
      // Found since it was ranked: it goes to the front instead.
      --chances;
      oldest->ranked = used;
      ranking_.splice(ranking_.begin(), ranking_, oldest->place);
      continue;
    }
    removeLocked(oldest);
  }
}

std::size_t AnswerCache::bytes() const {
  const std::lock_guard guard(order_);
  return bytes_;
}

}  // namespace tavrin::host::serve
