/*
 * Keeps sessions in a map under one mutex and lends each to one page at a time. acquire() marks an
 * entry leased and returns a copy; save() or remove() ends the lease and wakes the waiting pages.
 * Sessions that time out or are pushed out move to ended_, which takeEnded() and endAll() hand
 * over and empty. idleOrder_ lists the ids by their last save.
 */
#include "host/serve/memory_state_store.h"

#include <bit>

namespace tavrin::host::serve {
namespace {

// A full pass over the sessions costs little once a second, and a timed-out one waits at most that long to end.
constexpr std::chrono::seconds kSweepInterval{1};

}  // namespace

MemoryStateStore::MemoryStateStore(std::size_t maxSessions, std::function<void(const std::string&)> note,
                                   std::function<Clock::time_point()> now)
    : StateStore(std::make_shared<platform::MemoryApplicationState>()),
      maxSessions_(maxSessions),
      note_(std::move(note)),
      now_(std::move(now)) {}

bool MemoryStateStore::expired(const Entry& entry, Clock::time_point now) const {
  // A leased session does not time out, however long its page runs. The limit is strict: at 20
  // minutes, exactly 20 idle minutes still pass.
  return !entry.leased && now - entry.lastUsed > std::chrono::minutes(entry.session.timeoutMinutes);
}

void MemoryStateStore::end(std::unordered_map<std::string, Entry>::iterator entry) {
  idleOrder_.erase(entry->second.age);
  ended_.push_back({entry->first, std::move(entry->second.session)});
  sessions_.erase(entry);
}

void MemoryStateStore::sweepIfDue(Clock::time_point now) {
  if (now < nextSweep_) return;
  nextSweep_ = now + kSweepInterval;
  for (auto entry = sessions_.begin(); entry != sessions_.end();) {
    // Taken first because end() erases the entry and invalidates its iterator, though no other.
    const auto next = std::next(entry);
    if (expired(entry->second, now)) end(entry);
    entry = next;
  }
}

void MemoryStateStore::makeRoom() {
  auto oldest = idleOrder_.begin();
  while (sessions_.size() >= maxSessions_ && oldest != idleOrder_.end()) {
    // Steps past the id before end() erases its list node. If every session is leased, the loop
    // runs out and the store grows past its limit.
    const auto entry = sessions_.find(*oldest++);
    if (entry->second.leased) continue;  // a page holds it: it is not idle
    end(entry);
    ++evicted_;
    // True at 1, 2, 4 and 8, not at 3 or 5. note_ runs with mutex_ held, so it must not call back
    // into the store.
    if (std::has_single_bit(evicted_)) {
      note_("session store full (--max-sessions " + std::to_string(maxSessions_) + "): " + std::to_string(evicted_) +
            " idle session" + (evicted_ == 1 ? "" : "s") + " ended early so far");
    }
  }
}

std::optional<StoredSession> MemoryStateStore::acquire(const std::string& id, Deadline deadline) {
  std::unique_lock guard(mutex_);
  sweepIfDue(now_());
  auto entry = sessions_.find(id);
  while (entry != sessions_.end() && entry->second.leased) {
    if (released_.wait_until(guard, deadline) == std::cv_status::timeout) {
      throw StateUnavailable("another page of the same session held it past this page's time limit");
    }
    // The entry may have been removed during the wait, so the old iterator cannot be trusted.
    entry = sessions_.find(id);
  }
  if (entry == sessions_.end()) return std::nullopt;
  // The sweep may have been skipped as not yet due, so this session's age is checked on its own.
  if (expired(entry->second, now_())) {
    end(entry);
    return std::nullopt;
  }
  entry->second.leased = true;
  return entry->second.session;
}

void MemoryStateStore::save(const std::string& id, const StoredSession& session) {
  {
    const std::lock_guard guard(mutex_);
    auto entry = sessions_.find(id);
    if (entry == sessions_.end()) {
      makeRoom();
      entry = sessions_.emplace(id, Entry{}).first;
      entry->second.age = idleOrder_.insert(idleOrder_.end(), id);
    } else {
      idleOrder_.splice(idleOrder_.end(), idleOrder_, entry->second.age);
    }
    entry->second.session = session;
    entry->second.lastUsed = now_();
    entry->second.leased = false;
  }
  // Pages waiting for different sessions share released_, so waking just one could pick the wrong
  // page.
  released_.notify_all();
}

void MemoryStateStore::remove(const std::string& id) {
  {
    const std::lock_guard guard(mutex_);
    const auto entry = sessions_.find(id);
    if (entry == sessions_.end()) return;
    // Does not go through end(), so a removed session is not among those takeEnded() returns.
    idleOrder_.erase(entry->second.age);
    sessions_.erase(entry);
  }
  released_.notify_all();
}

std::vector<EndedSession> MemoryStateStore::takeEnded() {
  const std::lock_guard guard(mutex_);
  sweepIfDue(now_());
  return std::exchange(ended_, {});
}

std::vector<EndedSession> MemoryStateStore::endAll() {
  const std::lock_guard guard(mutex_);
  while (!sessions_.empty()) end(sessions_.begin());
  return std::exchange(ended_, {});
}

}  // namespace tavrin::host::serve
