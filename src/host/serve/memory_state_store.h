#pragma once
// The store in this process: nothing to set up, gone with the process.

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

#include "host/serve/state_store.h"

namespace tavrin::host::serve {

class MemoryStateStore final : public StateStore {
 public:
  using Clock = std::chrono::steady_clock;
  // At most `maxSessions`: beyond, the one idle longest goes, and `note` is told
  // the count of those pushed out (the first, the second, the fourth, ...).
  // `now` is the clock that times sessions out.
  MemoryStateStore(std::size_t maxSessions, std::function<void(const std::string&)> note,
                   std::function<Clock::time_point()> now = &Clock::now);

  std::optional<StoredSession> acquire(const std::string& id, Deadline deadline) override;
  void save(const std::string& id, const StoredSession& session) override;
  void remove(const std::string& id) override;
  std::vector<EndedSession> takeEnded() override;
  std::vector<EndedSession> endAll() override;
  bool claimApplicationStart() override { return true; }
  bool applicationEndsWithServer() const override { return true; }

 private:
  struct Entry {
    StoredSession session;
    Clock::time_point lastUsed;
    bool leased = false;
    std::list<std::string>::iterator age;  // its place in idleOrder_
  };

  bool expired(const Entry& entry, Clock::time_point now) const;
  void sweepIfDue(Clock::time_point now);
  void end(std::unordered_map<std::string, Entry>::iterator entry);
  void makeRoom();

  std::size_t maxSessions_;
  std::function<void(const std::string&)> note_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_map<std::string, Entry> sessions_;
  std::list<std::string> idleOrder_;  // the one used longest ago first
  std::vector<EndedSession> ended_;
  Clock::time_point nextSweep_{};
  std::uint64_t evicted_ = 0;
};

}  // namespace tavrin::host::serve
