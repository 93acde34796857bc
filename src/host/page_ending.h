#pragma once
// Ending a page whatever ended its script: an error, an abort, or its last statement.

#include <functional>
#include <optional>

#include "platform/error.h"
#include "platform/page_host.h"

namespace tavrin::host {

// Runs `body`, then ends the page (OnEndPage of every object its server
// created, which also lets them go). A PageAbort out of `body` passes on once
// the page has ended. Returns the first failure of an OnEndPage.
std::optional<platform::AutomationError> runThenEndPage(const platform::Page& page, const std::function<void()>& body);

}  // namespace tavrin::host
