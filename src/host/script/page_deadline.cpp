/*
 * Ends a running page by throwing PageAbort out of whichever call polls it, once the host's flag
 * is set or the earlier of two deadlines has passed.
 */
#include "host/script/page_deadline.h"

#include <algorithm>

#include "platform/automation/page_abort.h"

namespace tavrin::host {

void PageDeadline::check() const {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
    throw platform::PageAbort(platform::PageAbort::Reason::ScriptTimeout, "the host ended the page");
  }
  // With neither a host limit nor a server, this stays empty and only the flag ends the page.
  std::optional<std::chrono::steady_clock::time_point> at = at_;
  // The page may have changed its Server.ScriptTimeout since the last look.
  if (server_ != nullptr) at = at ? std::min(*at, server_->scriptDeadline()) : server_->scriptDeadline();
  if (at && std::chrono::steady_clock::now() > *at) {
    throw platform::PageAbort(platform::PageAbort::Reason::ScriptTimeout, "the page ran longer than the host allows");
  }
}

}  // namespace tavrin::host
