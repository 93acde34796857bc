#pragma once
// The text between the # signs of a date literal: #12/25/2026#, #2026-12-25#, #04:00:00#, #1/2/2026 4:30 PM#.

#include <optional>
#include <string_view>

#include "platform/automation/value.h"

namespace tavrin::host {

// The date a literal stands for (month/day/year, as the en-US locale reads it, or year-month-day,
// then an optional time of day with AM/PM); nullopt when the text is no date.
std::optional<platform::DateValue> parseDateLiteral(std::string_view text);

}  // namespace tavrin::host
