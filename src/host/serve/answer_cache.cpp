#include "host/serve/answer_cache.h"

#include <algorithm>

namespace tavrin::host::serve {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a kept answer is given without looking at its files again.
constexpr std::chrono::seconds kRecheckAfter{1};
// How old every file of an answer must be before it is kept: the caches beneath look at their
// files at most once a second, so after this every one of them has seen the version named here.
constexpr std::chrono::seconds kKeepAfter{2};
// What an entry costs beyond the bytes it holds: the list node, the index slot, the allocations.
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

std::shared_ptr<const AnswerInputs> AnswerCache::inputsOf(const std::string& page) {
  const std::lock_guard guard(lock_);
  const auto found = inputs_.find(page);
  return found == inputs_.end() ? nullptr : found->second;
}

void AnswerCache::learn(const std::string& page, std::shared_ptr<const AnswerInputs> inputs) {
  const std::lock_guard guard(lock_);
  std::shared_ptr<const AnswerInputs>& slot = inputs_[page];
  if (inputs && inputs->refusal) inputs = nullptr;
  slot = std::move(inputs);
}

bool AnswerCache::stillCurrent(const Entry& entry) const {
  for (const AnswerSource& source : entry.sources) {
    const std::optional<platform::FileIdentity> now =
        source.insideRoot ? platform::identityInRoot(root_, source.path) : platform::identityOf(source.path);
    if (now != source.identity) return false;
  }
  return true;
}

std::optional<StringResponse> AnswerCache::find(const std::string& key) {
  std::shared_ptr<const Entry> entry;
  {
    const std::lock_guard guard(lock_);
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, found->second);
    entry = *found->second;
  }
  const std::int64_t now = steadyNow();
  const std::int64_t checked = entry->checked.load(std::memory_order_relaxed);
  if (now - checked >= std::chrono::nanoseconds(kRecheckAfter).count()) {
    // Looked at outside the lock: a slow file system holds up no other answer.
    if (!stillCurrent(*entry)) {
      const std::lock_guard guard(lock_);
      const auto found = index_.find(key);
      if (found != index_.end() && *found->second == entry) {
        bytes_ -= entry->bytes;
        entries_.erase(found->second);
        index_.erase(found);
      }
      return std::nullopt;
    }
    entry->checked.store(now, std::memory_order_relaxed);
  }
  return entry->answer;
}

void AnswerCache::store(const std::string& key, const StringResponse& answer, std::vector<AnswerSource> sources) {
  if (!std::all_of(sources.begin(), sources.end(), [](const AnswerSource& source) { return oldEnough(source.identity); })) {
    return;
  }
  auto entry = std::make_shared<Entry>();
  entry->bytes = sizeOf(key, answer, sources);
  if (entry->bytes > maxBytes_) return;
  entry->key = key;
  entry->answer = answer;
  entry->sources = std::move(sources);
  entry->checked.store(steadyNow(), std::memory_order_relaxed);
  const std::lock_guard guard(lock_);
  if (const auto found = index_.find(key); found != index_.end()) {
    bytes_ -= (*found->second)->bytes;
    entries_.erase(found->second);
    index_.erase(found);
  }
  entries_.push_front(std::move(entry));
  index_.emplace(key, entries_.begin());
  bytes_ += entries_.front()->bytes;
  evictTo(maxBytes_);
}

void AnswerCache::evictTo(std::size_t limit) {
  while (bytes_ > limit && !entries_.empty()) {
    const std::shared_ptr<const Entry>& oldest = entries_.back();
    bytes_ -= oldest->bytes;
    index_.erase(oldest->key);
    entries_.pop_back();
  }
}

std::size_t AnswerCache::bytes() {
  const std::lock_guard guard(lock_);
  return bytes_;
}

}  // namespace tavrin::host::serve
