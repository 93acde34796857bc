#include "host/page_ending.h"

#include <exception>

#include "platform/page_abort.h"

namespace tavrin::host {

std::optional<platform::AutomationError> runThenEndPage(const platform::Page& page, const std::function<void()>& body) {
  std::exception_ptr abort;
  try {
    body();
  } catch (const platform::PageAbort&) {
    // The objects hold the page's host objects and the page holds them: unended, neither would go.
    abort = std::current_exception();
  }
  std::optional<platform::AutomationError> failure;
  try {
    page.server->endPage();
  } catch (const platform::AutomationError& error) {
    failure = error;
  }
  if (abort) std::rethrow_exception(abort);
  return failure;
}

}  // namespace tavrin::host
