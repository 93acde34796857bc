#pragma once
// Commands to one Redis server from many threads: a connection per command in
// flight, kept for the next one, each connect, read and write under a timeout.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace tavrin::host::serve {

// Where the store is: redis://HOST[:PORT][/DB].
struct RedisAddress {
  std::string host;
  int port = 6379;
  int database = 0;
  std::string text;  // as given, for messages
};
// Throws UsageError for anything else.
RedisAddress parseRedisAddress(std::string_view url);

// One reply, read-only: nil, an integer, text (a bulk or status reply), or an array of them.
class RedisReply {
 public:
  explicit RedisReply(redisReply* reply);
  bool isNil() const;
  bool isOk() const;  // the status reply OK
  long long integer() const;
  std::string_view text() const;
  std::vector<std::string> texts() const;  // an array of bulk texts

 private:
  std::shared_ptr<redisReply> reply_;
};

class RedisClient {
 public:
  RedisClient(RedisAddress address, std::chrono::milliseconds timeout);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // Runs one command; a server out of reach, a broken connection or an error
  // reply throws StateUnavailable with the reason.
  RedisReply run(std::initializer_list<std::string_view> arguments);

  const RedisAddress& address() const { return address_; }

 private:
  redisContext* connect();

  RedisAddress address_;
  std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

}  // namespace tavrin::host::serve
