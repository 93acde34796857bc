#pragma once
// Text menu files parsed once: every load of the same unchanged file, with the
// same separator and tag names under the same root, shares one read-only tree.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "menudata/tag_names.h"
#include "platform/files/confined_file.h"
#include "platform/files/file_identity.h"
#include "platform/xml/tree.h"

namespace tavrin::menudata {

// Everything a text menu's tree is made from, but the file's bytes.
std::string textMenuKey(const platform::FileRoot& root, std::string_view path, std::string_view separator,
                        const TagNames& tags);

struct CachedTextMenu {
  std::shared_ptr<const platform::xml::Tree> tree;
  bool lineFeedsOnly = false;  // the file ends its lines in LF alone, which every load warns about
};

// The menu kept for `key` when its file was looked at less than the document
// cache's recheck interval before `now`.
std::optional<CachedTextMenu> findRecentTextMenu(const std::string& key, std::chrono::steady_clock::time_point now);
// The menu kept for `key` when its file had `identity`; that counts as a look at `now`.
std::optional<CachedTextMenu> findTextMenu(const std::string& key, const platform::FileIdentity& identity,
                                           std::chrono::steady_clock::time_point now);
// Keeps a menu read from a file that had `identity` all through the read, once
// that identity is settled and within the document cache's limit; the kept
// tree, for the loader to share, or nullptr.
std::shared_ptr<const platform::xml::Tree> keepTextMenu(const std::string& key, const platform::FileIdentity& identity,
                                                        const platform::xml::Tree& tree, bool lineFeedsOnly,
                                                        std::chrono::steady_clock::time_point looked);

}  // namespace tavrin::menudata
