#include "host/script/page_deadline.h"

#include "platform/automation/page_abort.h"

namespace tavrin::host {

void PageDeadline::check() const {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
    throw platform::PageAbort(platform::PageAbort::Reason::ScriptTimeout, "the host ended the page");
  }
  if (at_ && std::chrono::steady_clock::now() > *at_) {
    throw platform::PageAbort(platform::PageAbort::Reason::ScriptTimeout, "the page ran longer than the host allows");
  }
}

}  // namespace tavrin::host
