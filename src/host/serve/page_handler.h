#pragma once
// A page request: the parsed page (from the cache), a fresh set of host objects,
// the page run on this thread under its time and memory limits, and its output
// as the response or its error as a 500 (503 for a page the server ended).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/serve/log_stream.h"
#include "host/serve/page_cache.h"
#include "host/serve/site_response.h"
#include "platform/pagehost/page.h"

namespace tavrin::host::serve {

struct PageSettings {
  std::filesystem::path root;  // absolute and normal
  std::uint64_t maxOutput = 0;
  std::uint64_t maxMemory = 0;
  std::chrono::steady_clock::duration scriptTimeout{};
  const std::atomic<bool>* endPages = nullptr;  // raised when the server stops: pages end at once
};

class PageHandler {
 public:
  // Errors, with their physical paths, go to `errors` and never into a response.
  PageHandler(PageSettings settings, LogStream& errors) : settings_(std::move(settings)), errors_(errors) {}

  // Runs the page at `file` as `virtualPath`; `requestLine` names the request in the error log.
  StringResponse respond(const std::filesystem::path& file, const std::string& virtualPath,
                         platform::RequestData request, const std::string& requestLine);

 private:
  PageSettings settings_;
  LogStream& errors_;
  PageCache cache_;
};

}  // namespace tavrin::host::serve
