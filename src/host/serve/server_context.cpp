/*
 * Keeps the live connections by id, as weak pointers, so the table never prolongs a connection's
 * life. A Session enrolls when it starts and releases its id in its destructor.
 */
#include "host/serve/server_context.h"

#include <vector>

#include "host/serve/session.h"

namespace tavrin::host::serve {

std::uint64_t ServerContext::enroll(const std::shared_ptr<Session>& session) {
  const std::lock_guard guard(lock_);
  const std::uint64_t id = nextId_++;
  sessions_.emplace(id, session);
  return id;
}

void ServerContext::release(std::uint64_t id) {
  const std::lock_guard guard(lock_);
  sessions_.erase(id);
}

std::size_t ServerContext::liveSessions() {
  const std::lock_guard guard(lock_);
  return sessions_.size();
}

std::vector<std::shared_ptr<Session>> ServerContext::live() {
  std::vector<std::shared_ptr<Session>> held;
  const std::lock_guard guard(lock_);
  for (const auto& [id, session] : sessions_) {
    // A session already being destroyed, but not yet released, gives null here and is passed over.
    if (std::shared_ptr<Session> one = session.lock()) held.push_back(std::move(one));
  }
  return held;
}

// The sessions are reached outside the lock: a session that ends releases itself, which takes the lock.

void ServerContext::stop() {
  // Cleared before the sessions are listed, so that one finishing an answer meanwhile closes in
  // awaitRequest instead of waiting again.
  accepting_ = false;
  for (const std::shared_ptr<Session>& session : live()) session->stopIfIdle();
}

std::size_t ServerContext::cutAll() {
  const std::vector<std::shared_ptr<Session>> sessions = live();
  for (const std::shared_ptr<Session>& session : sessions) session->cut();
  return sessions.size();
}

}  // namespace tavrin::host::serve
