#include "host/serve/page_routes.h"

#include <chrono>
#include <mutex>

namespace tavrin::host::serve {
namespace {

// How long a route is taken again without looking: as long as a kept answer is given without a look at its files.
constexpr std::chrono::seconds kTrustedFor{1};

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string PageRoutes::keyOf(const std::string& path, bool endsInSlash) {
  std::string key = path;
  key += endsInSlash ? '/' : '.';  // no request path ends in "." or in a "/" of its own
  return key;
}

std::optional<std::string> PageRoutes::pageOf(const std::string& path, bool endsInSlash) const {
  const std::string key = keyOf(path, endsInSlash);
  const std::shared_lock guard(lock_);
  const auto found = routes_.find(key);
  if (found == routes_.end()) return std::nullopt;
  if (steadyNow() - found->second->taken.load(std::memory_order_relaxed) >=
      std::chrono::nanoseconds(kTrustedFor).count()) {
    return std::nullopt;
  }
  return found->second->page;
}

void PageRoutes::remember(const std::string& path, bool endsInSlash, const std::string& page) {
  const std::string key = keyOf(path, endsInSlash);
  const std::int64_t now = steadyNow();
  {
    const std::shared_lock guard(lock_);
    if (const auto found = routes_.find(key); found != routes_.end() && found->second->page == page) {
      found->second->taken.store(now, std::memory_order_relaxed);
      return;
    }
  }
  const std::unique_lock guard(lock_);
  if (routes_.size() >= kMostRoutes) routes_.clear();
  std::unique_ptr<Route>& route = routes_[key];
  if (!route) route = std::make_unique<Route>();
  route->page = page;
  route->taken.store(now, std::memory_order_relaxed);
}

}  // namespace tavrin::host::serve
