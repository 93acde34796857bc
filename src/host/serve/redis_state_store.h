#pragma once
// The store that several servers share: sessions and the application's values
// in one Redis database. Keys: tavrin:session:<id> (the session's bytes, gone
// by Redis's own expiry when it times out), tavrin:lease:<id> (the page that
// holds the session, with a time limit of its own), tavrin:application (a hash
// of the values by lower-case name), tavrin:application:lock and
// tavrin:application:started.

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "host/serve/redis_client.h"
#include "host/serve/state_store.h"

namespace tavrin::host::serve {

class RedisStateStore final : public StateStore {
 public:
  // A lease lasts `leaseTime` (longer than any page may run) unless released before.
  RedisStateStore(const RedisAddress& address, std::chrono::milliseconds leaseTime);

  std::optional<StoredSession> acquire(const std::string& id, Deadline deadline) override;
  void save(const std::string& id, const StoredSession& session) override;
  void remove(const std::string& id) override;
  bool claimApplicationStart() override;
  bool applicationEndsWithServer() const override { return false; }

 private:
  RedisStateStore(std::shared_ptr<RedisClient> client, std::chrono::milliseconds leaseTime);
  std::string takeLease(const std::string& id);

  std::shared_ptr<RedisClient> client_;
  std::chrono::milliseconds leaseTime_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> leases_;  // session id -> this server's lease token
};

}  // namespace tavrin::host::serve
