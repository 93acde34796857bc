/*
 * Reads free-form English dates and times into serial date values, and supplies month and weekday
 * names. parseDateText splits the text into tokens, then walks them once, setting aside the time,
 * the AM or PM mark and a named month, and collecting the remaining numbers in order. How many
 * numbers remain, and whether a month was named, decides which is year, month and day. Each
 * reading that includes a date must pass validDay before toSerial turns it into a value; a time
 * alone becomes a plain fraction of a day.
 */
#include "platform/automation/date_text.h"

#include <cctype>
#include <vector>

#include "platform/automation/date_serial.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// `text` views the caller's string, so tokens must not outlive it. It keeps the digits as written,
// because the parser tells a year from a day by the number of digits as well as by the value.
struct Token {
  enum Kind { Number, Word, Colon, Slash, Dash, Other } kind;
  std::string_view text;
  std::int32_t number = 0;
};

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    // The character functions need a value in the unsigned char range; a negative char would be
    // undefined behaviour.
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t start = i;
    if (std::isdigit(c)) {
      std::int32_t value = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Digits past this bound are skipped, so the value stays at or below 999999 and cannot
        // overflow, yet is still too large to pass as a year, day or hour.
        if (value < 100000) value = value * 10 + (text[i] - '0');
        ++i;
      }
      tokens.push_back({Token::Number, text.substr(start, i - start), value});
    } else if (std::isalpha(c)) {
      while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      tokens.push_back({Token::Word, text.substr(start, i - start)});
    } else {
      ++i;
      if (c == ' ' || c == '\t' || c == ',') continue;
      // A dot counts as a slash, so "22.12.2026" splits like "22/12/2026".
      const Token::Kind kind = c == ':' ? Token::Colon : c == '/' ? Token::Slash : c == '-' ? Token::Dash
                               : c == '.' ? Token::Slash : Token::Other;
      tokens.push_back({kind, text.substr(start, 1)});
    }
  }
  return tokens;
}

// A month by its full name or its first three letters or more, 1..12; else 0.
std::int32_t monthOf(std::string_view word) {
  for (std::int32_t m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    // The first three letters differ between all twelve months, so at most one can match: "Sept"
    // gives 9, while "Ma" is too short.
    if (word.size() >= 3 && word.size() <= name.size() && equalsIgnoringCase(name.substr(0, word.size()), word)) {
      return m + 1;
    }
  }
  return 0;
}

bool isWeekday(std::string_view word) {
  for (std::string_view name : kWeekdays) {
    if (word.size() >= 3 && word.size() <= name.size() && equalsIgnoringCase(name.substr(0, word.size()), word)) {
      return true;
    }
  }
  return false;
}

// One or two digits pick a century: "26" is 2026 and "30" is 1930. Longer numbers are taken as
// written, so "026" stays 26 and validDay refuses it.
std::int32_t fullYear(const Token& token) {
  if (token.text.size() <= 2) return token.number < 30 ? 2000 + token.number : 1900 + token.number;
  return token.number;
}

bool validDay(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // A day past the month's end rolls over in the round trip: February 30 of 2026 comes back as
  // March 2, so the days differ.
  return toCivil(toSerial({year, month, day, 0, 0, 0})).day == day;
}

}  // namespace

std::optional<DateValue> parseDateText(std::string_view text, std::int32_t currentYear) {
  std::vector<Token> tokens = tokenize(text);
  // An ISO "T" between the date and the time is a separator like a space.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Word && equalsIgnoringCase(tokens[i].text, "T") && tokens[i + 1].kind == Token::Number) {
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  std::vector<Token> dateNumbers;
  std::int32_t month = 0;
  bool hasTime = false;
  std::int32_t hour = 0, minute = 0, second = 0;
  int meridiem = 0;  // 1 AM, 2 PM
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.kind == Token::Number && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Colon) {
      // A second clock time makes the text ambiguous, so it is refused.
      if (hasTime) return std::nullopt;
      hasTime = true;
      hour = token.number;
      if (i + 2 >= tokens.size() || tokens[i + 2].kind != Token::Number) return std::nullopt;
      minute = tokens[i + 2].number;
      i += 2;
      // Seconds are optional. In "9:05:" the last colon is not consumed here, and the next pass of
      // the loop refuses it.
      if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Colon && tokens[i + 2].kind == Token::Number) {
        second = tokens[i + 2].number;
        i += 2;
      }
    } else if (token.kind == Token::Number && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word &&
               (equalsIgnoringCase(tokens[i + 1].text, "AM") || equalsIgnoringCase(tokens[i + 1].text, "PM")) &&
               !hasTime) {
      hasTime = true;  // "9 PM"
      hour = token.number;
    } else if (token.kind == Token::Number) {
      dateNumbers.push_back(token);
    } else if (token.kind == Token::Word) {
      if (equalsIgnoringCase(token.text, "AM") || equalsIgnoringCase(token.text, "A")) {
        meridiem = 1;
      } else if (equalsIgnoringCase(token.text, "PM") || equalsIgnoringCase(token.text, "P")) {
        meridiem = 2;
      } else if (const std::int32_t named = monthOf(token.text); named != 0 && month == 0) {
        // Only the first month name is taken; a second one falls through to the weekday test and
        // fails there. A weekday is accepted but not compared with the date.
        month = named;
      } else if (!isWeekday(token.text)) {
        return std::nullopt;
      }
    } else if (token.kind == Token::Other || token.kind == Token::Colon) {
      // Slashes and dashes match no branch and are passed over, so only the order of the numbers
      // counts.
      return std::nullopt;
    }
  }
  if (meridiem != 0) {
    // AM or PM needs an hour of 1 to 12. The remainder turns 12 AM into 0 and 12 PM into 12, and 9
    // PM into 21.
    if (!hasTime || hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (meridiem == 2 ? 12 : 0);
  }
  if (hasTime && (hour > 23 || minute > 59 || second > 59)) return std::nullopt;

  std::int32_t year = currentYear, day = 1;
  const std::size_t count = dateNumbers.size();
  if (month != 0) {
    if (count == 0 || count > 2) return std::nullopt;
    if (count == 1) {
      // "December 2026" or "December 22"
      if (dateNumbers[0].number > 31 || dateNumbers[0].text.size() > 2) year = dateNumbers[0].number;
      else day = dateNumbers[0].number;
    } else if (dateNumbers[0].text.size() > 2) {
      year = dateNumbers[0].number;  // "2026 December 22"
      day = dateNumbers[1].number;
    } else {
      day = dateNumbers[0].number;  // "December 22, 2026" and "22 December 2026" alike
      year = fullYear(dateNumbers[1]);
    }
  } else if (count == 3) {
    if (dateNumbers[0].text.size() > 2) {
      year = dateNumbers[0].number;  // year first: ISO and "2026/12/22"
      month = dateNumbers[1].number;
      day = dateNumbers[2].number;
    } else {
      month = dateNumbers[0].number;
      day = dateNumbers[1].number;
      year = fullYear(dateNumbers[2]);
      if (month > 12 && day <= 12) std::swap(month, day);  // a day-first date that can only be read so
    }
  } else if (count == 2) {
    month = dateNumbers[0].number;
    day = dateNumbers[1].number;
    // Month and day of the current year are tried first. "12/2026" fails that and becomes December
    // 1, 2026; "22/12" fails too and is swapped to December 22; "2/30" fits neither repair and is
    // refused below.
    if (!validDay(year, month, day)) {
      if (month <= 12 && (dateNumbers[1].number > 31 || dateNumbers[1].text.size() > 2)) {
        year = fullYear(dateNumbers[1]);  // "12/2026"
        day = 1;
      } else if (day <= 12 && month <= 31) {
        std::swap(month, day);
      }
    }
  } else if (count != 0) {
    return std::nullopt;
  }
  // Must come before validDay, which would refuse month 0. A time alone lies on day 0, so 9 AM
  // gives 0.375; a lone weekday has no time and is refused.
  if (count == 0 && month == 0) {
    if (!hasTime) return std::nullopt;
    return DateValue{(hour * 3600.0 + minute * 60.0 + second) / 86400.0};
  }
  if (!validDay(year, month, day)) return std::nullopt;
  return DateValue{toSerial({year, month, day, hour, minute, second})};
}

// `month` must be 1 to 12, as the index is not checked. The view points into the constant table,
// so it stays valid.
std::string_view monthName(std::int32_t month, bool abbreviated) {
  const std::string_view name = kMonths[month - 1];
  return abbreviated ? name.substr(0, 3) : name;
}

// `weekday` must be 1 to 7, with 1 for Sunday; the index is not checked here either.
std::string_view weekdayName(std::int32_t weekday, bool abbreviated) {
  const std::string_view name = kWeekdays[weekday - 1];
  return abbreviated ? name.substr(0, 3) : name;
}

}  // namespace tavrin::platform
