#pragma once
// Parsed pages kept between requests, each under the identity of every file its
// parse touched, so that an edited page, include or one that appears is parsed again.

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/script/answer_cacheability.h"
#include "host/script/program_parser.h"
#include "platform/files/file_identity.h"

namespace tavrin::host::serve {

// One parse of a page: the program (or its syntax error), never changed after it is made.
struct ParsedPage {
  PageParseResult result;
  // The page, then every file it included or looked for: nothing for one that was not there.
  std::vector<std::pair<std::string, std::optional<platform::FileIdentity>>> files;
  AnswerInputs answerInputs;  // what its answers depend on; refused for a page with a syntax error
};

// Safe from any thread; a page is parsed outside the lock, so a slow parse holds up no other page.
class PageCache {
 public:
  // The page at `location` (its physical path set), parsed now or earlier from
  // the same files, each opened inside `location.files`. A page that cannot be
  // read throws HostError; one that changes at every read, PageAbort (FileChanging).
  // `pageNow`, when given, is the page file's identity as its caller just saw it, which
  // spares looking the page up again.
  std::shared_ptr<const ParsedPage> page(const PageLocation& location,
                                         const std::optional<platform::FileIdentity>& pageNow = std::nullopt);

  // Whether a page parsed here included the file `status` describes (by device and
  // inode, whatever its name and however often it changed since).
  bool isIncluded(const struct stat& status);

 private:
  std::mutex lock_;
  std::unordered_map<std::string, std::shared_ptr<const ParsedPage>> pages_;
  std::set<std::pair<dev_t, ino_t>> included_;
};

}  // namespace tavrin::host::serve
