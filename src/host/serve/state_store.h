#pragma once
// Where serve keeps what outlives a page: the sessions, each held by one page
// at a time, and the application's values. One interface, two stores: this
// process's memory (memory_state_store.h) and a Redis server that several
// processes share (redis_state_store.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pagehost/application_object.h"
#include "platform/pagehost/session_object.h"

namespace tavrin::host::serve {

// A session as the store keeps it between pages.
struct StoredSession {
  platform::StateValues values{"Session", platform::kMaxSessionBytes};
  std::int32_t timeoutMinutes = platform::kDefaultSessionTimeout;
};

// A session that ended without a page: timed out or pushed out by newer ones.
struct EndedSession {
  std::string id;
  StoredSession session;
};

// The store cannot be used now (out of reach, or a session held too long by
// another page): the page gets 503, the reason goes to the error log.
class StateUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StateStore {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  virtual ~StateStore() = default;

  // The session of `id` with its lease taken, after waiting at most until
  // `deadline` for another page that holds it; nothing (and no lease) when the
  // store does not hold that session, or no longer.
  virtual std::optional<StoredSession> acquire(const std::string& id, Deadline deadline) = 0;
  // Keeps the session under `id` (a new one, or one acquired) and releases its lease.
  virtual void save(const std::string& id, const StoredSession& session) = 0;
  // Ends the session of `id`, acquired by the caller.
  virtual void remove(const std::string& id) = 0;
  // Sessions that ended by themselves since the last call, for Session_OnEnd.
  virtual std::vector<EndedSession> takeEnded() { return {}; }
  // Every session, ended as the server stops; a store that outlives the server keeps them.
  virtual std::vector<EndedSession> endAll() { return {}; }
  // True when this process is the first to start the application (Application_OnStart runs once).
  virtual bool claimApplicationStart() = 0;
  // True when the application's values go with this server (Application_OnEnd runs as it stops).
  virtual bool applicationEndsWithServer() const = 0;

  const std::shared_ptr<platform::ApplicationState>& application() const { return application_; }

 protected:
  explicit StateStore(std::shared_ptr<platform::ApplicationState> application) : application_(std::move(application)) {}

 private:
  std::shared_ptr<platform::ApplicationState> application_;
};

}  // namespace tavrin::host::serve
