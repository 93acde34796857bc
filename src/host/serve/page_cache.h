#pragma once
// Parsed pages kept between requests, each under the identity of every file it
// is made of, so that an edited page (or one of its parts) is parsed again.

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/script/program_parser.h"
#include "platform/files/file_identity.h"

namespace tavrin::host::serve {

// One parse of a page: the program (or its syntax error), never changed after it is made.
struct ParsedPage {
  PageParseResult result;
  std::vector<std::pair<std::string, platform::FileIdentity>> files;  // the page, then what it includes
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
