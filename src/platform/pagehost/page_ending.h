#pragma once
// Ending a page whatever ended its script: an error, an abort, or its last statement.

#include <functional>
#include <optional>

#include "platform/automation/error.h"
#include "platform/pagehost/page.h"

namespace tavrin::platform {

// Runs `body`, then ends the page (OnEndPage of every object its server created, which also lets them go). A
// PageAbort out of `body` passes on once the page has ended.
// Returns the first failure of an OnEndPage.
std::optional<AutomationError> runThenEndPage(const Page& page, const std::function<void()>& body);

}  // namespace tavrin::platform
