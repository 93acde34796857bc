/*
 * Turns the text of a date literal into a date serial by consuming a string_view from the front.
 * The date is tried first, then a time of day, and each may be absent as long as something is
 * there. The helpers shorten the view only past what they have accepted, so a failed date leaves
 * the text whole for the time parser. Whatever remains at the end makes the literal invalid.
 */
#include "host/script/date_literal.h"

#include <cstdint>
#include <vector>

#include "platform/automation/date_serial.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(std::string_view& text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
}

// Up to four digits; nullopt when none stand there.
std::optional<std::int32_t> takeNumber(std::string_view& text) {
  std::int32_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) {
    // A fifth digit fails the whole number instead of splitting it, which also keeps the value far
    // from overflow.
    if (digits == 4) return std::nullopt;
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// Numbers joined by `separator`: "12/25/2026" or "4:30:00".
std::vector<std::int32_t> takeFields(std::string_view& text, char separator) {
  std::vector<std::int32_t> fields;
  std::string_view rest = text;
  while (true) {
    const std::optional<std::int32_t> number = takeNumber(rest);
    // A separator with no number after it, as in "12/", fails the whole list and leaves the
    // caller's text unmoved.
    if (!number) return {};
    fields.push_back(*number);
    if (rest.empty() || rest.front() != separator) break;
    rest.remove_prefix(1);
  }
  text = rest;
  return fields;
}

// A two-digit year is read as the language reads it: 00-29 this century, 30-99 the last.
std::int32_t fullYear(std::int32_t year, std::size_t digits) {
  // The count of digits decides, not the value: 05 becomes 2005, while 0005 stays 5 and is refused
  // by validDate.
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

bool validDate(const platform::CivilTime& time) {
  // The month must be checked before it indexes kDays. February is listed with 29 days, and the
  // last line takes the 29th back in common years such as 1900.
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.year < 100 || time.year > 9999) return false;
  constexpr std::int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.day > kDays[time.month - 1]) return false;
  const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
  return time.month != 2 || time.day <= 28 || leap;
}

bool takeDate(std::string_view& text, platform::CivilTime& time) {
  for (const char separator : {'/', '-'}) {
    std::string_view rest = text;
    // The fields come back as plain numbers without their leading zeros, so the position of the
    // year is kept here to count its digits in the text later.
    const std::size_t yearStart = [&] {
      std::size_t at = rest.size();
      for (std::size_t i = 0, seen = 0; i < rest.size(); ++i) {
        if (rest[i] == separator && ++seen == 2) at = i + 1;
      }
      return at;
    }();
    const std::vector<std::int32_t> fields = takeFields(rest, separator);
    // "2026-12-25" yields a single field with '/', so the loop goes on to '-'. Mixed separators
    // never reach three fields.
    if (fields.size() != 3) continue;
    if (text.size() > 4 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3])) {
      time.year = fields[0];  // year first: 2026-12-25
      time.month = fields[1];
      time.day = fields[2];
    } else {
      std::size_t yearDigits = 0;
      while (yearStart + yearDigits < text.size() && isDigit(text[yearStart + yearDigits])) ++yearDigits;
      time.month = fields[0];
      time.day = fields[1];
      time.year = fullYear(fields[2], yearDigits);
    }
    if (!validDate(time)) return false;
    text = rest;
    return true;
  }
  return false;
}

bool takeTime(std::string_view& text, platform::CivilTime& time) {
  const std::vector<std::int32_t> fields = takeFields(text, ':');
  if (fields.empty() || fields.size() > 3) return false;
  skipBlanks(text);
  const bool hasMeridiem = text.size() >= 2 && (platform::equalsIgnoringCase(text.substr(0, 2), "am") ||
                                                platform::equalsIgnoringCase(text.substr(0, 2), "pm"));
  if (fields.size() == 1 && !hasMeridiem) return false;  // a lone number is no time
  time.hour = fields[0];
  time.minute = fields.size() > 1 ? fields[1] : 0;
  time.second = fields.size() > 2 ? fields[2] : 0;
  if (hasMeridiem) {
    if (time.hour < 1 || time.hour > 12) return false;
    const bool afternoon = platform::lowerAscii(text[0]) == 'p';
    // The remainder turns hour 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12
    // and 4 PM is 16.
    time.hour = time.hour % 12 + (afternoon ? 12 : 0);
    text.remove_prefix(2);
  }
  return time.hour < 24 && time.minute < 60 && time.second < 60;
}

}  // namespace

std::optional<platform::DateValue> parseDateLiteral(std::string_view text) {
  platform::CivilTime time;
  skipBlanks(text);
  if (text.empty()) return std::nullopt;
  // The result is ignored because a literal may hold only a time. A wrong date such as
  // "13/45/2026" still fails, since takeTime sees a lone 13 without AM or PM.
  takeDate(text, time);
  skipBlanks(text);
  if (!text.empty() && !takeTime(text, time)) return std::nullopt;
  skipBlanks(text);
  if (!text.empty()) return std::nullopt;
  return platform::DateValue{platform::toSerial(time)};
}

}  // namespace tavrin::host
