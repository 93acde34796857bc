#pragma once
// What every connection of one server shares: the site, the logs, the limits,
// and the live sessions, so that a stop can reach the idle ones.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "host/serve/log_stream.h"
#include "host/serve/site_router.h"

namespace tavrin::host::serve {

class Session;

struct Limits {
  std::uint64_t maxBody = 1024 * 1024;
  std::size_t maxConnections = 1024;
  std::uint32_t maxHeader = 16 * 1024;
  std::chrono::seconds requestTimeout{10};  // from a request's first byte to its last
  std::chrono::seconds idleTimeout{5};      // a kept-alive connection waiting for its next request
  std::chrono::seconds writeTimeout{30};
};

class ServerContext {
 public:
  ServerContext(SiteRouter& router, LogStream& accessLog, Limits limits)
      : router_(router), accessLog_(accessLog), limits_(limits) {}

  SiteRouter& router() { return router_; }
  LogStream& accessLog() { return accessLog_; }
  const Limits& limits() const { return limits_; }

  // False once the server stops: responses then close their connection.
  bool accepting() const { return accepting_.load(); }

  // Counts a session in (its id) and out.
  std::uint64_t enroll(const std::shared_ptr<Session>& session);
  void release(std::uint64_t id);
  std::size_t liveSessions();
  // True while a new connection fits under --max-connections.
  bool hasRoom() { return liveSessions() < limits_.maxConnections; }

  // Stops taking new requests and closes every connection that waits for one.
  void stop();

 private:
  SiteRouter& router_;
  LogStream& accessLog_;
  Limits limits_;
  std::atomic<bool> accepting_{true};
  std::mutex lock_;
  std::uint64_t nextId_ = 0;
  std::unordered_map<std::uint64_t, std::weak_ptr<Session>> sessions_;
};

}  // namespace tavrin::host::serve
