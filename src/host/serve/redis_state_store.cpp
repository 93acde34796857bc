/*
 * Keeps sessions and the application in Redis, where several servers can share them. acquire takes
 * a lease under a random token, loads the session and notes the token in leases_; save and remove
 * take the token out and pass it to a script that acts only while Redis still holds the same one.
 * The application is one hash, changed by a script that respects the application lock and is
 * retried until the page's deadline. Lock and leases expire, so a holder that dies does not block
 * the others for good.
 */
#include "host/serve/redis_state_store.h"

#include <algorithm>
#include <thread>

#include "host/serve/state_encoding.h"
#include "platform/automation/error.h"
#include "platform/pagehost/random_id.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

using Clock = std::chrono::steady_clock;

// The client applies this to the connect and to each read and write, not to a page's whole wait
// for a lock.
constexpr std::chrono::milliseconds kTimeout{2000};
constexpr std::chrono::milliseconds kFirstRetry{2};
constexpr std::chrono::milliseconds kLongestRetry{50};

constexpr std::string_view kApplication = "tavrin:application";
constexpr std::string_view kApplicationLock = "tavrin:application:lock";
constexpr std::string_view kApplicationStarted = "tavrin:application:started";

// Keep the session and let its lease go, if this page's lease is still the one there.
constexpr std::string_view kSaveScript =
    "if redis.call('GET', KEYS[2]) ~= ARGV[1] then return 0 end "
    "redis.call('SET', KEYS[1], ARGV[2], 'EX', ARGV[3]) redis.call('DEL', KEYS[2]) return 1";
// End the session, on the same condition.
constexpr std::string_view kRemoveScript =
    "if redis.call('GET', KEYS[2]) ~= ARGV[1] then return 0 end "
    "redis.call('DEL', KEYS[1]) redis.call('DEL', KEYS[2]) return 1";
// Delete a lock or lease that `ARGV[1]` holds.
constexpr std::string_view kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";
// Change the application unless another page holds its lock: ARGV[2] 'set' or 'del' a field, or 'clear' all.
constexpr std::string_view kApplicationScript =
    "local holder = redis.call('GET', KEYS[2]) "
    "if holder and holder ~= ARGV[1] then return 0 end "
    "if ARGV[2] == 'set' then redis.call('HSET', KEYS[1], ARGV[3], ARGV[4]) "
    "elseif ARGV[2] == 'del' then redis.call('HDEL', KEYS[1], ARGV[3]) "
    "else redis.call('DEL', KEYS[1]) end return 1";
// Take the lock, or keep it for the page that holds it.
constexpr std::string_view kLockScript =
    "local holder = redis.call('GET', KEYS[1]) "
    "if holder and holder ~= ARGV[1] then return 0 end "
    "redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1";

std::string sessionKey(const std::string& id) { return "tavrin:session:" + id; }
// The lease is a key of its own, so it can expire without touching the session's values.
std::string leaseKey(const std::string& id) { return "tavrin:lease:" + id; }

// Retries `attempt` with a growing pause until it succeeds or `deadline` passes.
template <class Attempt>
bool retryUntil(Clock::time_point deadline, Attempt attempt) {
  std::chrono::milliseconds pause = kFirstRetry;
  while (!attempt()) {
    // The coming pause is counted in, so no sleep starts that would end past the deadline. The
    // first attempt is made even if the deadline has already gone by.
    if (Clock::now() + pause > deadline) return false;
    std::this_thread::sleep_for(pause);
    // The pauses run 2, 4, 8, 16, 32 and then 50 ms, since 64 is cut to the limit.
    pause = std::min(pause * 2, kLongestRetry);
  }
  return true;
}

// A page reaching the application while the store is out of reach gets an error that names the store.
template <class Operation>
auto asPageError(Operation operation) {
  try {
    return operation();
  } catch (const StateUnavailable& unavailable) {
    throw platform::AutomationError(platform::errsource::kPageHost, platform::errnum::kStateUnavailable,
                                    std::string("the application's store cannot be used: ") + unavailable.what());
  }
}

class RedisApplicationState final : public platform::ApplicationState {
 public:
  RedisApplicationState(std::shared_ptr<RedisClient> client, std::chrono::milliseconds leaseTime)
      : client_(std::move(client)), leaseTime_(std::to_string(leaseTime.count())) {}

  platform::Value get(std::string_view name) override {
    return asPageError([&] {
      // Reads do not look at the lock, so they go through while another page holds it.
      const RedisReply reply = client_->run({"HGET", kApplication, platform::lowerAscii(name)});
      return reply.isNil() ? platform::Value() : decodeApplicationValue(reply.text()).second;
    });
  }

  void set(const std::string& page, std::string_view name, platform::Value value, Deadline deadline) override {
    platform::requireStorable(value, "Application", name);
    // The hash field is the lower-case name, so that lookups ignore case; the name as the page
    // wrote it travels inside the bytes, from where names() takes it back.
    const std::string bytes = encodeApplicationValue(name, value);
    // The limit is on the encoded bytes, which hold the name as well as the value.
    if (bytes.size() > platform::kMaxSessionBytes) {
      throw platform::AutomationError(platform::errsource::kPageHost, platform::errnum::kOutOfMemory,
                                      "Application keeps values of at most " +
                                          std::to_string(platform::kMaxSessionBytes / 1024) +
                                          " KiB in a shared store; '" + std::string(name) + "' is larger");
    }
    change(page, {"set", platform::lowerAscii(name), bytes}, deadline);
  }

  void remove(const std::string& page, std::string_view name, Deadline deadline) override {
    change(page, {"del", platform::lowerAscii(name), ""}, deadline);
  }

  void removeAll(const std::string& page, Deadline deadline) override { change(page, {"clear", "", ""}, deadline); }

  // By name: a shared hash keeps no order of its own.
  std::vector<std::string> names() override {
    return asPageError([&] {
      const std::vector<std::string> fields = client_->run({"HGETALL", kApplication}).texts();
      std::vector<std::pair<std::string, std::string>> sorted;
      // HGETALL answers with field and value in turn, so the loop steps by two; the bound passes
      // over a field without its value.
      for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        sorted.emplace_back(fields[i], decodeApplicationValue(fields[i + 1]).first);
      }
      // The pairs sort by the lower-case field, so "Beta" and "alpha" come out as "alpha", "Beta".
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::string> names;
      for (auto& [field, name] : sorted) names.push_back(std::move(name));
      return names;
    });
  }

  void lock(const std::string& page, Deadline deadline) override {
    const bool locked = asPageError([&] {
      return retryUntil(deadline, [&] {
        // The page's identifier is the lock's value. The page that holds the lock succeeds again
        // at once and restarts its expiry; another page gets 0 and retries.
        return client_->run({"EVAL", kLockScript, "1", kApplicationLock, page, leaseTime_}).integer() == 1;
      });
    });
    if (!locked) platform::raiseApplicationLockTimeout();
  }

  void unlock(const std::string& page) override {
    // Deletes the lock only while this page still holds it, so an unlock that comes after the
    // expiry leaves another page's lock alone.
    asPageError([&] { return client_->run({"EVAL", kReleaseScript, "1", kApplicationLock, page}); });
  }

 private:
  // The script's ARGV[2] to ARGV[4], in this order; a part the operation does not use is an empty
  // text.
  struct Change {
    std::string_view operation;
    std::string field;
    std::string bytes;
  };

  void change(const std::string& page, const Change& change, Deadline deadline) {
    // Redis runs a script without other commands in between, so no page can take the lock between
    // the test and the change. A 0 means another page holds it and the change is tried again; no
    // lock at all, or this page's own, lets it through.
    const bool changed = asPageError([&] {
      return retryUntil(deadline, [&] {
        return client_
                   ->run({"EVAL", kApplicationScript, "2", kApplication, kApplicationLock, page, change.operation,
                          change.field, change.bytes})
                   .integer() == 1;
      });
    });
    if (!changed) platform::raiseApplicationLockTimeout();
  }

  std::shared_ptr<RedisClient> client_;
  std::string leaseTime_;  // milliseconds
};

}  // namespace

RedisStateStore::RedisStateStore(const RedisAddress& address, std::chrono::milliseconds leaseTime)
    : RedisStateStore(std::make_shared<RedisClient>(address, kTimeout), leaseTime) {}

// The base class is built first and takes a copy of client; moving it there would leave nothing
// for client_.
RedisStateStore::RedisStateStore(std::shared_ptr<RedisClient> client, std::chrono::milliseconds leaseTime)
    : StateStore(std::make_shared<RedisApplicationState>(client, leaseTime)),
      client_(std::move(client)),
      leaseTime_(leaseTime) {
  // A store out of reach makes the construction fail, before any page depends on it.
  client_->run({"PING"});
}

// Finds and forgets the token under one lock, so that each lease is used up by a single save or
// remove. An empty result means that no lease is noted here for the session.
std::string RedisStateStore::takeLease(const std::string& id) {
  const std::lock_guard guard(mutex_);
  const auto lease = leases_.find(id);
  if (lease == leases_.end()) return {};
  std::string token = std::move(lease->second);
  leases_.erase(lease);
  return token;
}

std::optional<StoredSession> RedisStateStore::acquire(const std::string& id, Deadline deadline) {
  const std::string token = platform::randomId128();
  const std::string lease = leaseKey(id);
  const std::string milliseconds = std::to_string(leaseTime_.count());
  const bool leased = retryUntil(deadline, [&] {
    // NX sets the key only if it is absent, so one page at a time gets the lease; PX lets it
    // expire if that page never gives it back.
    return client_->run({"SET", lease, token, "NX", "PX", milliseconds}).isOk();
  });
  if (!leased) throw StateUnavailable("another page of the same session held it past this page's time limit");
  // Read after the lease is won, so that it includes what the previous holder saved.
  const RedisReply stored = client_->run({"GET", sessionKey(id)});
  if (stored.isNil()) {
    // Nothing is stored under this identifier. Without the release, the next request naming it
    // would wait until the lease expired.
    client_->run({"EVAL", kReleaseScript, "1", lease, token});
    return std::nullopt;
  }
  StoredSession session = decodeSession(stored.text());
  // mutex_ guards just the map and is not held during a call to Redis.
  const std::lock_guard guard(mutex_);
  leases_[id] = token;
  return session;
}

void RedisStateStore::save(const std::string& id, const StoredSession& session) {
  const std::string token = takeLease(id);
  // EX counts in seconds: a timeout of 20 minutes gives "1200".
  const std::string seconds =
      std::to_string(std::chrono::seconds(std::chrono::minutes(session.timeoutMinutes)).count());
  const std::string bytes = encodeSession(session);
  if (token.empty()) {
    // A new session: its identifier is fresh, so no other page can hold it.
    client_->run({"SET", sessionKey(id), bytes, "EX", seconds});
    return;
  }
  // If the lease has expired or passed to another page, the script writes nothing and returns 0,
  // so a late page cannot overwrite newer values.
  if (client_->run({"EVAL", kSaveScript, "2", sessionKey(id), leaseKey(id), token, bytes, seconds}).integer() != 1) {
    throw StateUnavailable("the page outlasted its hold on the session; its changes were not kept");
  }
}

void RedisStateStore::remove(const std::string& id) {
  const std::string token = takeLease(id);
  // Without a token this page holds no lease, and nothing is deleted.
  if (token.empty()) return;
  client_->run({"EVAL", kRemoveScript, "2", sessionKey(id), leaseKey(id), token});
}

// NX lets the first server win. The key has no expiry, so a server started later on the same data
// finds the application already started.
bool RedisStateStore::claimApplicationStart() { return client_->run({"SET", kApplicationStarted, "1", "NX"}).isOk(); }

}  // namespace tavrin::host::serve
