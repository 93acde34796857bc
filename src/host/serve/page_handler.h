#pragma once
// A page request: the parsed page (from the cache), a fresh set of host objects,
// the page run on this thread under its time and memory limits, and its output
// as the response or its error as a 500 (503 for a page the server ended).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/serve/answer_cache.h"
#include "host/serve/log_stream.h"
#include "host/serve/page_cache.h"
#include "host/serve/page_state.h"
#include "host/serve/site_response.h"
#include "platform/pagehost/page.h"

namespace tavrin::host::serve {

struct PageSettings {
  std::filesystem::path root;  // absolute and normal
  bool followLinks = false;    // links inside the root lead to what they name
  std::uint64_t maxOutput = 0;
  std::uint64_t maxMemory = 0;
  std::chrono::steady_clock::duration scriptTimeout{};
  std::shared_ptr<SiteState> state;  // sessions and the application; none: each page has its own
  const std::atomic<bool>* endPages = nullptr;  // raised when the server stops: pages end at once
  bool offerAnswers = false;        // answers that may be kept say so (the answer cache is on)
  bool componentVouched = true;     // the menu component is the one installed beside the host
};

struct PageAnswer {
  StringResponse response;             // the page's own, or for a failure 500 with its output and report
  std::optional<std::string> failure;  // a failed page's request identifier, which its error log line carries
  // What answers of the page depend on, when they may be kept at all; set only when answers are offered.
  std::shared_ptr<const AnswerInputs> inputs;
  // Set: this answer may be kept, for as long as these files stay as they were.
  std::optional<std::vector<AnswerSource>> keep;
};

class PageHandler {
 public:
  // Errors, with their physical paths, go to `errors` and never into a response.
  PageHandler(PageSettings settings, LogStream& errors) : settings_(std::move(settings)), errors_(errors) {}

  // Runs the page at `virtualPath` (a path inside the root, links followed);
  // `requestLine` names the request in the error log; `pageNow` is the page file's
  // identity when the caller has just opened it.
  PageAnswer respond(const std::string& virtualPath, platform::RequestData request, const std::string& requestLine,
                     const std::optional<platform::FileIdentity>& pageNow = std::nullopt);

  // Parses the page at `virtualPath` into the cache, ahead of its first request; a failure waits for that request.
  void prepare(const std::string& virtualPath);
  // Whether a page parsed so far included the file `status` describes.
  bool isIncluded(const struct stat& status) { return cache_.isIncluded(status); }

 private:
  PageLocation locationOf(const std::string& virtualPath) const;
  std::string timeoutMessage() const;

  PageSettings settings_;
  LogStream& errors_;
  PageCache cache_;
};

}  // namespace tavrin::host::serve
