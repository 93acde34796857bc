/*
 * Keeps parsed text menus in one process-wide map, guarded by a mutex, so that loads can share a
 * read-only tree. A loader builds the key, asks findRecentTextMenu, which trusts a recent look at
 * the file, then findTextMenu with the file's present identity, and after parsing hands the result
 * to keepTextMenu. The map is bounded by a menu count and by the document cache's byte limit.
 */
#include "menudata/text_menu_cache.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/xml/document_cache.h"

namespace tavrin::menudata {
namespace {

using Clock = std::chrono::steady_clock;

// Menus kept at most; a site has a few.
constexpr std::size_t kMaxMenus = 256;

// Each part with its length in front, so that no separator or tag name can run into the next part.
void appendPart(std::string& key, std::string_view part) {
  const auto length = static_cast<std::uint64_t>(part.size());
  // The length goes in as eight raw bytes: "ab", "c" gives lengths 2 and 1, "a", "bc" gives 1 and
  // 2, so the keys differ.
  key.append(reinterpret_cast<const char*>(&length), sizeof length).append(part);
}

class TextMenuCache {
 public:
  // A miss leaves the entry for find, and a hit does not renew looked, so even a menu in steady
  // use has its file checked again once the interval is over.
  std::optional<CachedTextMenu> findRecent(const std::string& key, Clock::time_point now) {
    const Clock::duration interval = platform::xml::documentRecheckInterval();
    const std::lock_guard lock(mutex_);
    const auto found = menus_.find(key);
    if (found == menus_.end() || now - found->second.looked >= interval) return std::nullopt;
    return found->second.menu;
  }

  std::optional<CachedTextMenu> find(const std::string& key, const platform::FileIdentity& identity,
                                     Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = menus_.find(key);
    if (found == menus_.end()) return std::nullopt;
    if (found->second.identity != identity) {
      bytes_ -= found->second.bytes;
      menus_.erase(found);
      return std::nullopt;
    }
    found->second.looked = now;
    return found->second.menu;
  }

  std::shared_ptr<const platform::xml::Tree> keep(const std::string& key, const platform::FileIdentity& identity,
                                                  const platform::xml::Tree& tree, bool lineFeedsOnly,
                                                  Clock::time_point looked) {
    const std::size_t limit = platform::xml::documentCacheLimit();
    const std::size_t bytes = tree.memoryBytes();
    if (bytes > limit || !platform::isSettled(identity)) return nullptr;
    std::shared_ptr<const platform::xml::Tree> copy;
    try {
      // Copied before the lock is taken, so that a large tree does not hold up other loads.
      copy = std::make_shared<const platform::xml::Tree>(tree);
    } catch (const std::bad_alloc&) {
      return nullptr;  // without room for a copy the menu is simply not kept
    }
    const std::lock_guard lock(mutex_);
    if (const auto old = menus_.find(key); old != menus_.end()) {
      bytes_ -= old->second.bytes;
      menus_.erase(old);
    }
    // Drops entries in the map's own order, not by age. With a limit of 100, 90 held and 30 to
    // add, it goes on until at most 70 remain; the size check above ensures that an emptied map
    // has room.
    while (!menus_.empty() && (menus_.size() >= kMaxMenus || bytes_ + bytes > limit)) {
      bytes_ -= menus_.begin()->second.bytes;
      menus_.erase(menus_.begin());
    }
    menus_.emplace(key, Entry{{copy, lineFeedsOnly}, identity, looked, bytes});
    // Added after the emplace, so that an insertion that throws leaves the sum matching the map.
    bytes_ += bytes;
    return copy;
  }

 private:
  struct Entry {
    CachedTextMenu menu;
    platform::FileIdentity identity;
    Clock::time_point looked;
    std::size_t bytes;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> menus_;
  std::size_t bytes_ = 0;
};

TextMenuCache& cache() {
  static TextMenuCache instance;
  return instance;
}

}  // namespace

std::string textMenuKey(const platform::FileRoot& root, std::string_view path, std::string_view separator,
                        const TagNames& tags) {
  // One letter for followLinks, so that roots differing only in that setting never share a menu.
  std::string key(1, root.followLinks ? 'f' : 'n');
  for (const std::string_view part : {std::string_view(root.folder), path, separator}) appendPart(key, part);
  for (const std::string* tag : {&tags.href, &tags.item, &tags.root, &tags.target, &tags.title, &tags.img, &tags.style,
                                 &tags.comment, &tags.userData}) {
    appendPart(key, *tag);
  }
  return key;
}

std::optional<CachedTextMenu> findRecentTextMenu(const std::string& key, Clock::time_point now) {
  return cache().findRecent(key, now);
}

std::optional<CachedTextMenu> findTextMenu(const std::string& key, const platform::FileIdentity& identity,
                                           Clock::time_point now) {
  return cache().find(key, identity, now);
}

std::shared_ptr<const platform::xml::Tree> keepTextMenu(const std::string& key, const platform::FileIdentity& identity,
                                                        const platform::xml::Tree& tree, bool lineFeedsOnly,
                                                        Clock::time_point looked) {
  return cache().keep(key, identity, tree, lineFeedsOnly, looked);
}

}  // namespace tavrin::menudata
