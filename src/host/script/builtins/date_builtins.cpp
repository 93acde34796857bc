// The date and time built-ins over the page's clock: parts, building and reading dates, names, FormatDateTime.
// Dates are read and written as en-US pages have them, whatever the machine's locale.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/script/builtins/date_arguments.h"

namespace tavrin::host::builtins {
namespace {

using platform::ValueType;

// Turns date arguments into serial day numbers, where whole days count dates and the fraction
// holds the time of day, and reads or rebuilds them. Most functions take an argument through
// serialOf, then either split it into calendar fields with platform::toCivil or reduce it to a
// whole day with dayNumber. Computed serials mostly leave through dateResult, which is given the
// built-in's name. Now, Date and Time read the clock value held in the context instead of asking
// the system. Null passes through the readers, while CDate and FormatDateTime raise an error for
// it.
template <std::int32_t platform::CivilTime::*Field>
Value part(const BuiltinContext& context, Args args) {
  if (args[0].isNull()) return args[0];
  return Value(static_cast<std::int16_t>(platform::toCivil(serialOf(context, args[0])).*Field));
}

// A year of two digits or fewer is 1930..2029, as DateSerial reads it.
std::int32_t serialYear(std::int32_t year) {
  // 29 gives 2029 and 30 gives 1930. Negative years and those from 100 up pass unchanged, and
  // dateSerial checks the range after the carry.
  if (year >= 0 && year < 30) return 2000 + year;
  if (year >= 30 && year < 100) return 1900 + year;
  return year;
}

// An argument that is left out counts as False, so full names are the default.
bool abbreviation(Args args, std::size_t index) {
  return given(args, index) && static_cast<bool>(platform::toTruth(args[index]));
}

std::string twoDigits(std::int32_t number) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

// The weekday comes from the day number, since the calendar fields used here for the rest do not
// supply it.
std::string longDate(double serial) {
  const platform::CivilTime civil = platform::toCivil(serial);
  return std::string(platform::weekdayName(weekdayOf(dayNumber(serial)), false)) + ", " +
         std::string(platform::monthName(civil.month, false)) + " " + std::to_string(civil.day) + ", " +
         std::to_string(civil.year);
}

std::string longTime(double serial) {
  const platform::CivilTime civil = platform::toCivil(serial);
  // Hours 0 and 12 both show as 12: 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 1 PM.
  const int hour12 = civil.hour % 12 == 0 ? 12 : civil.hour % 12;
  return std::to_string(hour12) + ":" + twoDigits(civil.minute) + ":" + twoDigits(civil.second) +
         (civil.hour < 12 ? " AM" : " PM");
}

}  // namespace

Value now(const BuiltinContext& context, Args) { return Value(context.now); }

Value date(const BuiltinContext& context, Args) { return Value(platform::DateValue{std::floor(context.now.serial)}); }

// Subtracting the floor leaves a fraction from 0 up to but not including 1, which is a time with
// no date part.
Value time(const BuiltinContext& context, Args) {
  return Value(platform::DateValue{context.now.serial - std::floor(context.now.serial)});
}

Value year(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::year>(context, args); }
Value month(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::month>(context, args); }
Value day(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::day>(context, args); }
Value hour(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::hour>(context, args); }
Value minute(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::minute>(context, args); }
Value second(const BuiltinContext& context, Args args) { return part<&platform::CivilTime::second>(context, args); }

// Months and days past their range carry into the next year or month, as the language has it.
Value dateSerial(const BuiltinContext&, Args args) {
  // The arguments are widened to 64 bits so that the month arithmetic below cannot overflow, even
  // for the largest 32-bit year or month.
  const std::int64_t year = serialYear(platform::toInt32(args[0]));
  const std::int64_t month = platform::toInt32(args[1]);
  const std::int64_t day = platform::toInt32(args[2]);
  // Months are counted from zero across years so that one division carries them. Year 2026 with
  // month 14 gives 24325, which is year 2027 with 1 left over, so February 2027.
  const std::int64_t months = year * 12 + (month - 1);
  // Integer division truncates towards zero, so a negative count is shifted by 11 first to round
  // down. That keeps the remaining month within 1..12.
  const std::int64_t carriedYear = months >= 0 ? months / 12 : (months - 11) / 12;
  // The year is checked after the carry, so a month far out of range can push a valid year
  // argument over the limit.
  if (carriedYear < 100 || carriedYear > 9999) raiseInvalidCall("DateSerial");
  const double first = platform::toSerial(
      {static_cast<std::int32_t>(carriedYear), static_cast<std::int32_t>(months - carriedYear * 12 + 1), 1, 0, 0, 0});
  // The day is added to the first of the month as an offset: day 0 is the last day of the month
  // before, and day 32 of January is 1 February.
  return dateResult(first + static_cast<double>(day - 1), "DateSerial");
}

Value timeSerial(const BuiltinContext&, Args args) {
  // The floating-point factors keep large arguments from overflowing an integer. Parts past their
  // range simply add up: 1 hour and 90 minutes make 9000 seconds, or 2:30.
  const double seconds = platform::toInt32(args[0]) * 3600.0 + platform::toInt32(args[1]) * 60.0 +
                         static_cast<double>(platform::toInt32(args[2]));
  return dateResult(seconds / 86400.0, "TimeSerial");
}

Value cDate(const BuiltinContext& context, Args args) {
  // Null is an error here, where DateValue and TimeValue hand it back. A truth value is refused
  // before serialOf gets to convert it.
  if (args[0].isNull()) platform::raiseInvalidUseOfNull();
  if (args[0].type() == ValueType::Truth) platform::raiseTypeMismatch();
  return dateResult(serialOf(context, args[0]), "CDate");
}

Value dateValue(const BuiltinContext& context, Args args) {
  if (args[0].isNull()) return args[0];
  const double serial = serialOf(context, args[0]);
  return dateResult(static_cast<double>(dayNumber(serial)), "DateValue");
}

Value timeValue(const BuiltinContext& context, Args args) {
  if (args[0].isNull()) return args[0];
  // Going through the calendar fields drops the date and rebuilds the time in whole seconds: 18:00
  // on whatever day gives 64800 / 86400 = 0.75.
  const platform::CivilTime civil = platform::toCivil(serialOf(context, args[0]));
  return Value(platform::DateValue{(civil.hour * 3600.0 + civil.minute * 60.0 + civil.second) / 86400.0});
}

Value isDate(const BuiltinContext& context, Args args) {
  // Only a Date value, or text that parses as one, counts. Numbers, Null and Empty answer False,
  // and text that does not parse is no error.
  bool date = args[0].type() == ValueType::Date;
  if (args[0].type() == ValueType::Text) {
    date = platform::parseDateText(args[0].text(), platform::toCivil(context.now.serial).year).has_value();
  }
  return Value(date ? platform::kTrue : platform::kFalse);
}

Value weekday(const BuiltinContext& context, Args args) {
  // Read before the Null test, so an error raised for this argument takes precedence over a Null
  // result.
  const std::int32_t first = firstDayArgument(args, 1, "Weekday");
  if (args[0].isNull()) return args[0];
  const std::int32_t sundayBased = weekdayOf(dayNumber(serialOf(context, args[0])));
  // Adding 7 keeps the left side of % from going negative. With Monday (2) as first day, Sunday
  // (1) gives (1 - 2 + 7) % 7 + 1 = 7.
  return Value(static_cast<std::int16_t>((sundayBased - first + 7) % 7 + 1));
}

Value weekdayName(const BuiltinContext&, Args args) {
  const std::int32_t number = platform::toInt32(args[0]);
  const bool abbreviated = abbreviation(args, 1);
  const std::int32_t first = firstDayArgument(args, 2, "WeekdayName");
  if (number < 1 || number > 7) raiseInvalidCall("WeekdayName");
  // The number counts from the chosen first day, so it is shifted back to a Sunday-based one: 1
  // with first day 2 gives 2, Monday. The check above keeps the sum from going below zero.
  return Value(platform::weekdayName((number - 1 + first - 1) % 7 + 1, abbreviated));
}

Value monthName(const BuiltinContext&, Args args) {
  const bool abbreviated = abbreviation(args, 1);
  const std::int32_t number = platform::toInt32(args[0]);
  if (number < 1 || number > 12) raiseInvalidCall("MonthName");
  return Value(platform::monthName(number, abbreviated));
}

// The formats of en-US: 0 as a date shows, 1 "Tuesday, December 22, 2026", 2 "12/22/2026",
// 3 "9:05:07 AM", 4 "09:05".
Value formatDateTime(const BuiltinContext& context, Args args) {
  // Null cannot be shown as a date, so it raises a type mismatch instead of passing through as in
  // the other readers.
  if (args[0].isNull()) platform::raiseTypeMismatch();
  const std::int32_t format = given(args, 1) ? platform::toInt32(args[1]) : 0;
  const double serial = serialOf(context, args[0]);
  const platform::CivilTime civil = platform::toCivil(serial);
  switch (format) {
    case 0: return Value(platform::formatDate(platform::DateValue{serial}));
    case 1: return Value(longDate(serial));
    case 2:
      return Value(std::to_string(civil.month) + "/" + std::to_string(civil.day) + "/" + std::to_string(civil.year));
    case 3: return Value(longTime(serial));
    case 4: return Value(twoDigits(civil.hour) + ":" + twoDigits(civil.minute));
    default: raiseInvalidCall("FormatDateTime");
  }
}

}  // namespace tavrin::host::builtins
