#pragma once
// The three-line error report of a failed page.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation/error.h"

namespace tavrin::host {

// "<source> error '<number>'", the description as it stands, and where it happened.
std::string formatErrorReport(const platform::AutomationError& error, std::string_view location);

// The location line of a page error: "<url>, line <n>".
std::string pageLocation(std::string_view url, std::size_t line);

}  // namespace tavrin::host
