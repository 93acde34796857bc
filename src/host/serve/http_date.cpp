/*
 * Writes and reads the one fixed-width date form of HTTP, in GMT and with English names whatever
 * the locale. Both directions share the month and day tables, whose positions are the numbers that
 * std::tm uses. The current date is cached by each thread, so that a busy server formats it once a
 * second rather than for each answer.
 */
#include "host/serve/http_date.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace tavrin::host::serve {
namespace {

// Sunday comes first because tm_wday counts from it.
constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Fails unless the number fills its whole width: "9 " read as two digits stops after one character
// and is refused.
bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
  if (at + digits > text.size()) return false;
  const char* begin = text.data() + at;
  const auto [end, failure] = std::from_chars(begin, begin + digits, value);
  return failure == std::errc() && end == begin + digits;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month counts from 0, so 1 is February: 29 days in 2024 and 2000, 28 in 1900.
int daysIn(int month, int year) {
  constexpr std::array<int, 12> kLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 1 && isLeapYear(year) ? 29 : kLengths[static_cast<std::size_t>(month)];
}

}  // namespace

std::string_view monthAbbreviation(int month) { return kMonths[static_cast<std::size_t>(month)]; }

std::string formatHttpDate(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  // Written by hand: strftime follows the process's locale, and these names never change.
  char text[40];
  // Passing data() to %s is right only because each view covers a whole literal, which ends in a
  // null character.
  const int length = std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                   kDays[static_cast<std::size_t>(parts.tm_wday)].data(), parts.tm_mday,
                                   kMonths[static_cast<std::size_t>(parts.tm_mon)].data(), parts.tm_year + 1900,
                                   parts.tm_hour, parts.tm_min, parts.tm_sec);
  return std::string(text, static_cast<std::size_t>(length));
}

const std::string& currentHttpDate() {
  // Kept for each thread, so no lock is needed. The reference returned shows a new text once the
  // same thread calls again in a later second; copy it to keep it.
  thread_local std::time_t formattedAt = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != formattedAt) {
    text = formatHttpDate(now);
    formattedAt = now;
  }
  return text;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
  // "Tue, 22 Dec 2026 09:41:20 GMT"
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
  std::tm parts{};
  int month = -1;
  for (std::size_t index = 0; index < kMonths.size(); ++index) {
    if (text.substr(8, 3) == kMonths[index]) month = static_cast<int>(index);
  }
  int year = 0;
  bool knownDay = false;
  // The weekday only has to be one of the seven names; the result is worked out from the other
  // fields.
  for (const std::string_view day : kDays) knownDay = knownDay || text.substr(0, 3) == day;
  if (!knownDay || month < 0 || !readNumber(text, 5, 2, parts.tm_mday) || !readNumber(text, 12, 4, year) ||
      !readNumber(text, 17, 2, parts.tm_hour) || !readNumber(text, 20, 2, parts.tm_min) ||
      !readNumber(text, 23, 2, parts.tm_sec)) {
    return std::nullopt;
  }
  // timegm would carry an impossible field into the next one ("31 Feb" as 3 March).
  if (parts.tm_mday < 1 || parts.tm_mday > daysIn(month, year) || parts.tm_hour > 23 || parts.tm_min > 59 ||
      parts.tm_sec > 60) {
    return std::nullopt;
  }
  parts.tm_mon = month;
  parts.tm_year = year - 1900;
  // A leap second's 60 gets this far, and timegm carries it: 23:59:60 becomes 00:00:00 of the next
  // day.
  return timegm(&parts);
}

}  // namespace tavrin::host::serve
