#include "host/serve/server_context.h"

#include <boost/asio/post.hpp>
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

void ServerContext::stop() {
  accepting_ = false;
  std::vector<std::shared_ptr<Session>> live;
  {
    const std::lock_guard guard(lock_);
    for (const auto& [id, session] : sessions_) {
      if (std::shared_ptr<Session> held = session.lock()) live.push_back(std::move(held));
    }
  }
  // Outside the lock: a session that ends releases itself, which takes the lock.
  for (const std::shared_ptr<Session>& session : live) session->stopIfIdle();
}

}  // namespace tavrin::host::serve
