#pragma once
// Calendar dates and times of day as the serial numbers that date values hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/value.h"

namespace tavrin::platform {

struct CivilTime {
  std::int32_t year = 1899, month = 12, day = 30;
  std::int32_t hour = 0, minute = 0, second = 0;
};

// The serial of a date and time (proleptic Gregorian calendar, seconds whole).
double toSerial(const CivilTime& time);
// The date and time of a serial, rounded to the nearest second.
CivilTime toCivil(double serial);

// "12/22/2026 9:05:07 AM": month/day/year, then the time when it is not midnight;
// a serial below one day shows the time alone.
std::string formatDate(DateValue date);

// "2026-12-22T09:05:07" or "2026-12-22" (an optional trailing "Z" is ignored).
std::optional<DateValue> parseIsoDate(std::string_view text);

}  // namespace tavrin::platform
