#pragma once
// Which page a request path reached when it was last routed, so that a kept
// answer can be found without opening the page again. A route is trusted for a
// second after it was taken; then the path is routed again, so a page removed,
// replaced or moved behind a link is seen within that second, as every cache of
// the site sees its files.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavrin::host::serve {

// Safe from any thread.
class PageRoutes {
 public:
  // The page `path` (as the request named it, `endsInSlash` as it ended) led to within the last second.
  std::optional<std::string> pageOf(const std::string& path, bool endsInSlash) const;
  // `path` led to `page` just now.
  void remember(const std::string& path, bool endsInSlash, const std::string& page);

 private:
  struct Route {
    std::string page;
    std::atomic<std::int64_t> taken{0};  // steady-clock nanoseconds
  };

  static std::string keyOf(const std::string& path, bool endsInSlash);

  mutable std::shared_mutex lock_;
  // The paths that reach a page are few, but links may spell them in endless ways: past this bound the
  // routes start over.
  static constexpr std::size_t kMostRoutes = 4096;
  std::unordered_map<std::string, std::unique_ptr<Route>> routes_;
};

}  // namespace tavrin::host::serve
