/*
 * Parses the store's address and runs Redis commands over idle connections that the threads share.
 * run takes a kept connection or opens one, sends the command, puts the connection back and turns
 * failures into StateUnavailable. RedisReply owns what hiredis returned and reads it by type,
 * giving 0 or an empty result where the type does not fit.
 */
#include "host/serve/redis_client.h"

#include <hiredis/hiredis.h>

#include <charconv>

#include "host/pagerun/host_errors.h"
#include "host/serve/state_store.h"

namespace tavrin::host::serve {
namespace {

// Bounds the connections kept between commands, not those open at once: one that comes back to a
// full list is closed.
constexpr std::size_t kMaxIdleConnections = 64;

int numberIn(std::string_view text, std::string_view url, int low, int high) {
  int number = -1;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must fill the whole text, so "6379x", an empty port and a value too large for an
  // int are all refused.
  if (failure != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    throw UsageError("--session-store needs redis://HOST:PORT/DB, not '" + std::string(url) + "'");
  }
  return number;
}

timeval timevalOf(std::chrono::milliseconds wait) {
  // 2500 ms becomes 2 seconds and 500000 microseconds.
  return {static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>((wait.count() % 1000) * 1000)};
}

}  // namespace

RedisAddress parseRedisAddress(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (!url.starts_with(kScheme)) {
    throw UsageError("--session-store takes memory or redis://HOST:PORT/DB, not '" + std::string(url) + "'");
  }
  RedisAddress address;
  address.text = std::string(url);
  std::string_view rest = url.substr(kScheme.size());
  if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
    const std::string_view database = rest.substr(slash + 1);
    if (!database.empty()) address.database = numberIn(database, url, 0, 1 << 20);
    rest = rest.substr(0, slash);
  }
  if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    address.port = numberIn(rest.substr(colon + 1), url, 1, 65535);
    rest = rest.substr(0, colon);
  }
  if (rest.empty()) throw UsageError("--session-store names no host: '" + std::string(url) + "'");
  address.host = std::string(rest);
  return address;
}

// Copies share the one reply, which is freed with the last of them. A view from text() points into
// it and must not outlive them.
RedisReply::RedisReply(redisReply* reply) : reply_(reply, [](redisReply* r) { freeReplyObject(r); }) {}

bool RedisReply::isNil() const { return reply_->type == REDIS_REPLY_NIL; }

bool RedisReply::isOk() const { return reply_->type == REDIS_REPLY_STATUS && text() == "OK"; }

long long RedisReply::integer() const { return reply_->type == REDIS_REPLY_INTEGER ? reply_->integer : 0; }

std::string_view RedisReply::text() const {
  if (reply_->type != REDIS_REPLY_STRING && reply_->type != REDIS_REPLY_STATUS) return {};
  return {reply_->str, reply_->len};
}

std::vector<std::string> RedisReply::texts() const {
  std::vector<std::string> texts;
  if (reply_->type != REDIS_REPLY_ARRAY) return texts;
  for (std::size_t i = 0; i < reply_->elements; ++i) {
    const redisReply* element = reply_->element[i];
    if (element->type == REDIS_REPLY_STRING) texts.emplace_back(element->str, element->len);
  }
  return texts;
}

RedisClient::RedisClient(RedisAddress address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_(timeout) {}

RedisClient::~RedisClient() {
  // A connection in use by run is not in this list, so no run may be under way when the client is
  // destroyed.
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisClient::connect() {
  redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, timevalOf(timeout_));
  if (context == nullptr) throw StateUnavailable(address_.text + ": cannot connect");
  if (context->err != 0) {
    // errstr lives inside the context, so the text is copied before the context is freed.
    const std::string reason = context->errstr;
    redisFree(context);
    throw StateUnavailable(address_.text + ": " + reason);
  }
  // The timeout given above covers the connect alone; this one bounds each later read and write.
  redisSetTimeout(context, timevalOf(timeout_));
  // A new connection starts in database 0. Any other is selected once here, before the connection
  // can reach the idle list, so a reused one needs no SELECT.
  if (address_.database != 0) {
    const std::string database = std::to_string(address_.database);
    auto* reply = static_cast<redisReply*>(redisCommand(context, "SELECT %s", database.c_str()));
    const bool selected = reply != nullptr && reply->type == REDIS_REPLY_STATUS;
    if (reply != nullptr) freeReplyObject(reply);
    if (!selected) {
      redisFree(context);
      throw StateUnavailable(address_.text + ": database " + database + " cannot be selected");
    }
  }
  return context;
}

RedisReply RedisClient::run(std::initializer_list<std::string_view> arguments) {
  redisContext* context = nullptr;
  {
    // Held just to take a connection out, and later to put it back, so a slow server does not make
    // other threads wait for the lock.
    const std::lock_guard guard(mutex_);
    if (!idle_.empty()) {
      context = idle_.back();
      idle_.pop_back();
    }
  }
  const bool reused = context != nullptr;
  if (!reused) context = connect();
  std::vector<const char*> pointers;
  std::vector<std::size_t> lengths;
  for (const std::string_view argument : arguments) {
    pointers.push_back(argument.data());
    // Lengths go along with the pointers so that encoded values holding zero bytes arrive whole.
    lengths.push_back(argument.size());
  }
  const auto send = [&] {
    return static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(pointers.size()), pointers.data(), lengths.data()));
  };
  redisReply* reply = send();
  if (reply == nullptr && reused) {
    // A kept connection may have gone stale (a Redis restarted since): one more try on a new one.
    redisFree(context);
    context = connect();
    reply = send();
  }
  if (reply == nullptr) {
    const std::string reason = context->err != 0 ? context->errstr : "the connection failed";
    redisFree(context);
    throw StateUnavailable(address_.text + ": " + reason);
  }
  // Ownership passes here, so the throw below still frees the reply; the raw pointer stays valid
  // while answer lives.
  RedisReply answer(reply);
  {
    const std::lock_guard guard(mutex_);
    if (idle_.size() < kMaxIdleConnections) {
      idle_.push_back(context);
      context = nullptr;
    }
  }
  if (context != nullptr) redisFree(context);
  // An error reply leaves the connection in working order, which is why it went back to the list
  // before this throw.
  if (reply->type == REDIS_REPLY_ERROR)
    throw StateUnavailable(address_.text + ": " + std::string(reply->str, reply->len));
  return answer;
}

}  // namespace tavrin::host::serve
