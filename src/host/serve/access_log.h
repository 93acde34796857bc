#pragma once
// One line per request in the common log format, with the time taken in microseconds.

#include <chrono>
#include <cstdint>
#include <string>

#include "host/serve/log_stream.h"

namespace tavrin::host::serve {

struct AccessRecord {
  std::string client;       // the address the request came from, as its page sees it
  std::string requestLine;  // "GET /x HTTP/1.1"
  unsigned status = 0;
  std::uint64_t bytes = 0;  // of the body sent
  std::chrono::microseconds duration{};
  std::string proxy;  // the trusted proxy that passed it on; empty for a request sent directly
  bool fromAnswerCache = false;  // a page's answer given again without running the page
};

// `client - - [22/Dec/2026:09:41:20 +0000] "GET /x HTTP/1.1" 200 1234 567`, with
// `client via proxy` at its start for a request a trusted proxy passed on, and ` cached`
// at its end for an answer from the answer cache.
std::string formatAccessLine(const AccessRecord& record, std::time_t when);

}  // namespace tavrin::host::serve
