#pragma once
// Hands each finished piece of page text to the response's Write.

#include <string_view>

#include "platform/automation/object.h"
#include "platform/pagehost/page.h"

namespace tavrin::output {

class PageWriter {
 public:
  explicit PageWriter(const platform::ObjectRef& response);

  // One Write call; raises Object required when no response is held.
  void write(std::string_view text) const;

 private:
  const platform::ObjectRef& response_;
  platform::Response* native_;  // fast path: the host's own response needs no lookup
};

// True when the request's user agent names Internet Explorer on Windows
// ("Win" and "MSIE", case counts). Reads the request even when no output follows.
bool passesBrowserGate(const platform::ObjectRef& request);

}  // namespace tavrin::output
