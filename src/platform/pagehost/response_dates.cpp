/*
 * Converts between page dates and the date text of HTTP headers. momentOfPageDate reads a date as
 * the server's local time and httpDate writes a moment in GMT, so the two differ by the server's
 * offset: midnight on a server two hours ahead is written as 22:00 of the day before.
 */
#include "platform/pagehost/response_dates.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/automation/date_serial.h"
#include "platform/automation/error.h"

namespace tavrin::platform {

std::string httpDate(std::chrono::system_clock::time_point moment) {
  // Fixed tables keep the names English, where strftime would follow the process locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::chrono::system_clock::time_point momentOfPageDate(const Value& date) {
  double serial = 0;
  if (date.type() == ValueType::Date) {
    serial = date.date().serial;
  } else if (date.type() == ValueType::Text) {
    const std::optional<DateValue> parsed = parseIsoDate(date.text());
    if (!parsed) raiseTypeMismatch();
    serial = parsed->serial;
  } else {
    serial = toDouble(date);
  }
  // Far beyond any cookie's life, and within what the system clock holds.
  if (!std::isfinite(serial) || std::fabs(serial) > 2958465.0) raiseOverflow();
  const CivilTime civil = toCivil(serial);
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so January 2031 becomes 131 and 0.
  local.tm_year = civil.year - 1900;
  local.tm_mon = civil.month - 1;
  local.tm_mday = civil.day;
  local.tm_hour = civil.hour;
  local.tm_min = civil.minute;
  local.tm_sec = civil.second;
  // Negative makes mktime decide whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace tavrin::platform
