#pragma once
// Dates and times written as text, read the way en-US pages write them. The locale is fixed: a page
// reads and writes "12/22/2026 9:05:07 AM" whatever the machine's own settings.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/automation/value.h"

namespace tavrin::platform {

// "12/22/2026", "12-22-26", "2026-12-22", "December 22, 2026", "22 Dec 2026", "Tuesday, December 22, 2026",
// "9:05", "9:05:07 PM", "9 AM", "2026-12-22T09:05:07" and a date followed by a time. A date without a year
// takes `currentYear`; a two-digit year is 1930..2029. Numbers alone are no date.
std::optional<DateValue> parseDateText(std::string_view text, std::int32_t currentYear);

// The English name of month 1..12 and of weekday 1..7 (Sunday first), full or in three letters.
std::string_view monthName(std::int32_t month, bool abbreviated);
std::string_view weekdayName(std::int32_t weekday, bool abbreviated);

// Serial day numbers of the calendar's range, 1 January 100 to 31 December 9999.
inline constexpr double kFirstDateSerial = -657434.0;
inline constexpr double kLastDateSerial = 2958465.999988426;

}  // namespace tavrin::platform
