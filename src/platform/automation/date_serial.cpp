/*
 * Converts between calendar fields and serial numbers whose whole part counts days from 1899-12-30
 * and whose fraction is the time of day. Both directions pass through a day count from 1970-01-01:
 * toSerial uses daysFromCivil, toCivil uses civilFromDays, and each shifts by kSerialEpoch.
 * formatDate prints the fields toCivil gives. parseIsoDate consumes its text from the front, then
 * sends the fields through both conversions to refuse a day the month lacks.
 */
#include "platform/automation/date_serial.h"

#include <cmath>
#include <cstdio>

namespace tavrin::platform {
namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years are counted from March, so a leap day falls at the very end and January and February
  // belong to the year before.
  year -= month <= 2;
  // Integer division truncates toward zero, so a negative year is lowered by 399 first: year -1
  // gives -400 / 400 = era -1 and yearOfEra 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // Counts from March 1 as 0: December 22 gives (153 * 9 + 2) / 5 + 22 - 1 = 296.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilTime civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days passed so far before dividing by 365: day 1460, the leap day that
  // closes the fourth year, becomes 1459 and stays in year 3.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  CivilTime civil;
  civil.day = static_cast<std::int32_t>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  civil.month = static_cast<std::int32_t>(shifted < 10 ? shifted + 3 : shifted - 9);
  civil.year = static_cast<std::int32_t>(yearOfEra + era * 400 + (civil.month <= 2));
  return civil;
}

// The serial day 0 (1899-12-30) counted from 1970-01-01.
const std::int64_t kSerialEpoch = daysFromCivil(1899, 12, 30);

// Needs exactly `digits` digits and consumes them only on success; on failure the text is
// untouched, but `out` may already have changed.
bool readNumber(std::string_view& text, std::size_t digits, std::int32_t& out) {
  if (text.size() < digits) return false;
  out = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  text.remove_prefix(digits);
  return true;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

double toSerial(const CivilTime& time) {
  const std::int64_t days = daysFromCivil(time.year, time.month, time.day) - kSerialEpoch;
  const double seconds = time.hour * 3600.0 + time.minute * 60.0 + time.second;
  // Before day 0 the fraction still counts forward from midnight, so it is subtracted.
  return days >= 0 ? static_cast<double>(days) + seconds / 86400.0 : static_cast<double>(days) - seconds / 86400.0;
}

CivilTime toCivil(double serial) {
  const double wholeDays = std::trunc(serial);
  // Rounding can reach a whole day: 1.999999 leaves 86399.9 seconds, which becomes 86400 and must
  // carry into day 2 at midnight.
  auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - wholeDays) * 86400.0));
  auto days = static_cast<std::int64_t>(wholeDays);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += serial >= 0 ? 1 : -1;
  }
  CivilTime civil = civilFromDays(days + kSerialEpoch);
  civil.hour = static_cast<std::int32_t>(seconds / 3600);
  civil.minute = static_cast<std::int32_t>(seconds / 60 % 60);
  civil.second = static_cast<std::int32_t>(seconds % 60);
  return civil;
}

std::string formatDate(DateValue date) {
  const CivilTime civil = toCivil(date.serial);
  char text[64];
  int length = 0;
  // Serial 0 has neither a date nor a time to show, so its date is printed, 12/30/1899; 0.375
  // prints only 9:00:00 AM.
  const bool hasDate = std::fabs(date.serial) >= 1.0 || date.serial < 0;
  const bool hasTime = civil.hour != 0 || civil.minute != 0 || civil.second != 0;
  if (hasDate || !hasTime) {
    length = std::snprintf(text, sizeof text, "%d/%d/%d", civil.month, civil.day, civil.year);
  }
  if (hasTime) {
    const int hour12 = civil.hour % 12 == 0 ? 12 : civil.hour % 12;
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%s%d:%02d:%02d %s",
                            length > 0 ? " " : "", hour12, civil.minute, civil.second, civil.hour < 12 ? "AM" : "PM");
  }
  return std::string(text, static_cast<std::size_t>(length));
}

std::optional<DateValue> parseIsoDate(std::string_view text) {
  CivilTime civil;
  if (!readNumber(text, 4, civil.year) || !takeChar(text, '-') || !readNumber(text, 2, civil.month) ||
      !takeChar(text, '-') || !readNumber(text, 2, civil.day)) {
    return std::nullopt;
  }
  if (takeChar(text, 'T') || takeChar(text, ' ')) {
    if (!readNumber(text, 2, civil.hour) || !takeChar(text, ':') || !readNumber(text, 2, civil.minute)) {
      return std::nullopt;
    }
    if (takeChar(text, ':') && !readNumber(text, 2, civil.second)) return std::nullopt;
  }
  takeChar(text, 'Z');
  // The range checks come first; 2026-02-30 passes them, but its serial reads back as March 2, and
  // 2 differs from 30.
  const bool valid = text.empty() && civil.month >= 1 && civil.month <= 12 && civil.day >= 1 && civil.day <= 31 &&
                     civil.hour < 24 && civil.minute < 60 && civil.second < 60 &&
                     toCivil(toSerial(civil)).day == civil.day;
  if (!valid) return std::nullopt;
  return DateValue{toSerial(civil)};
}

}  // namespace tavrin::platform
