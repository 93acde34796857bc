#pragma once
// Parsed pages kept between requests, each under the identity of every file it
// is made of, so that an edited page (or one of its parts) is parsed again.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/script/program_parser.h"

namespace tavrin::host::serve {

// Which file a path held when it was read.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

// Nothing when there is no such file.
std::optional<FileIdentity> identityOf(const std::filesystem::path& file);

// One parse of a page: the program (or its syntax error), never changed after it is made.
struct ParsedPage {
  PageParseResult result;
  std::vector<std::pair<std::filesystem::path, FileIdentity>> files;  // the page, then what it includes
};

// Safe from any thread; a page is parsed outside the lock, so a slow parse holds up no other page.
class PageCache {
 public:
  // The page at `location` (its physical path set), parsed now or earlier from
  // the same files. A page that cannot be read throws HostError.
  std::shared_ptr<const ParsedPage> page(const PageLocation& location);

 private:
  std::mutex lock_;
  std::unordered_map<std::string, std::shared_ptr<const ParsedPage>> pages_;
};

}  // namespace tavrin::host::serve
