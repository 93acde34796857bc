#pragma once
// Hands each finished piece of page text to the response's Write.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"
#include "platform/pagehost/page.h"

namespace tavrin::output {

// The pieces a writer wrote, end to end, and where each ends: written again, they are the same Write calls.
struct WrittenPieces {
  std::string text;
  std::vector<std::size_t> ends;
  bool complete = true;  // false once a piece could not be kept for want of memory
};

class PageWriter {
 public:
  // Each piece written is also kept in `record`, when given.
  explicit PageWriter(const platform::ObjectRef& response, WrittenPieces* record = nullptr);

  // One Write call; raises Object required when no response is held.
  void write(std::string_view text) const;
  // The same Write calls again, each of its pieces in turn.
  void writeAgain(const WrittenPieces& pieces) const;

 private:
  const platform::ObjectRef& response_;
  platform::Response* native_;  // fast path: the host's own response needs no lookup
  WrittenPieces* record_;
};

// True when the request's user agent names Internet Explorer on Windows
// ("Win" and "MSIE", case counts). Reads the request even when no output follows.
bool passesBrowserGate(const platform::ObjectRef& request);

}  // namespace tavrin::output
