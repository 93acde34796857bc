#include "platform/pagehost/page_ending.h"

#include <exception>

#include "platform/automation/page_abort.h"

namespace tavrin::platform {

std::optional<AutomationError> runThenEndPage(const Page& page, const std::function<void()>& body) {
  std::exception_ptr abort;
  try {
    body();
  } catch (const PageAbort&) {
    // The objects hold the page's host objects and the page holds them: unended, neither would go.
    abort = std::current_exception();
  }
  std::optional<AutomationError> failure;
  try {
    page.server->endPage();
  } catch (const AutomationError& error) {
    failure = error;
  }
  if (abort) std::rethrow_exception(abort);
  return failure;
}

}  // namespace tavrin::platform
