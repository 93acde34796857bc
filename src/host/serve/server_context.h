#pragma once
// What every connection of one server shares: the site, the logs, the limits,
// the page workers, and the live sessions, so that a stop can reach them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "host/serve/buffered_log.h"
#include "host/serve/log_stream.h"
#include "host/serve/page_workers.h"
#include "host/serve/serve_options.h"
#include "host/serve/site_router.h"

namespace tavrin::host::serve {

class Session;

struct Limits : FixedLimits {
  std::uint64_t maxBody = 0;
  std::size_t maxConnections = 0;

  // What a connection buffers: a whole header, chunk-size line or trailer section, and no more.
  std::size_t maxBuffer() const { return 2 * std::size_t{maxHeader}; }
};

class ServerContext {
 public:
  ServerContext(SiteRouter& router, PageWorkers& workers, BufferedLog& accessLog, LogStream& errors, Limits limits)
      : router_(router), workers_(workers), accessLog_(accessLog), errors_(errors), limits_(limits) {}

  SiteRouter& router() { return router_; }
  PageWorkers& workers() { return workers_; }
  BufferedLog& accessLog() { return accessLog_; }
  LogStream& errors() { return errors_; }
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
  // Closes every connection but those a page runs for; returns how many were left.
  std::size_t cutAll();

 private:
  std::vector<std::shared_ptr<Session>> live();

  SiteRouter& router_;
  PageWorkers& workers_;
  BufferedLog& accessLog_;
  LogStream& errors_;
  Limits limits_;
  std::atomic<bool> accepting_{true};
  std::mutex lock_;
  std::uint64_t nextId_ = 0;
  std::unordered_map<std::uint64_t, std::weak_ptr<Session>> sessions_;
};

}  // namespace tavrin::host::serve
