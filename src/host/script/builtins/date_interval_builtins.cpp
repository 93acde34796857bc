// DateAdd, DateDiff and DatePart: dates measured in the intervals the language names ("yyyy", "m", "ww", "n", ...).
#include <cmath>
#include <cstdint>
#include <string>

#include "host/script/builtins/date_arguments.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::builtins {
namespace {

// Measures and moves dates by a named interval. Each of the three built-ins first turns its
// interval text into an Interval, then reads its other arguments, and finally switches on the
// interval. DateAdd works on calendar months for years, quarters and months, and on a plain count
// of seconds for the rest. DateDiff compares positions on a common scale, and DatePart reads one
// field or computes a day or week number. Interval and week arguments are read before a Null date
// gives a Null result, so their errors come first.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Case does not matter, but the name must match exactly, without spaces around it. Null and
// unknown names raise different errors, the second under the calling function's name.
Interval intervalArgument(const Value& value, std::string_view function) {
  if (value.isNull()) platform::raiseInvalidUseOfNull();
  const std::string name = platform::lowerAscii(platform::toText(value));
  if (name == "yyyy") return Interval::Year;
  if (name == "q") return Interval::Quarter;
  if (name == "m") return Interval::Month;
  if (name == "y") return Interval::DayOfYear;
  if (name == "d") return Interval::Day;
  if (name == "w") return Interval::Weekday;
  if (name == "ww") return Interval::Week;
  if (name == "h") return Interval::Hour;
  if (name == "n") return Interval::Minute;
  if (name == "s") return Interval::Second;
  raiseInvalidCall(function);
}

// Seconds since the start of 30 December 1899, counting forward through every day.
std::int64_t absoluteSeconds(double serial) {
  const platform::CivilTime civil = platform::toCivil(serial);
  // Adding whole days and clock fields as integers keeps the seconds exact, which multiplying the
  // fractional serial would not guarantee.
  return dayNumber(serial) * 86400 + civil.hour * 3600 + civil.minute * 60 + civil.second;
}

double serialOfSeconds(std::int64_t seconds) {
  // Rounds down for negative counts too, so the rest stays within 0..86399. For -1 second, days is
  // -1 and rest is 86399, which is 23:59:59 on the day before day zero.
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t rest = seconds - days * 86400;
  // A whole day number gives the date at midnight. The clock fields are then filled in, and
  // toSerial combines the two.
  platform::CivilTime civil = platform::toCivil(static_cast<double>(days));
  civil.hour = static_cast<std::int32_t>(rest / 3600);
  civil.minute = static_cast<std::int32_t>(rest / 60 % 60);
  civil.second = static_cast<std::int32_t>(rest % 60);
  return platform::toSerial(civil);
}

// The same day and time `months` later; a day the month lacks becomes its last.
double addMonths(double serial, std::int64_t months) {
  platform::CivilTime civil = platform::toCivil(serial);
  // Months are counted from zero across years. 31 January 2026 plus one month gives 24313, so year
  // 2026 and month 2, and the day is then cut to 28.
  const std::int64_t total = civil.year * 12LL + (civil.month - 1) + months;
  const std::int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  // Checked before the narrowing below, so the year fits its 32-bit field.
  if (year < 100 || year > 9999) raiseInvalidCall("DateAdd");
  civil.year = static_cast<std::int32_t>(year);
  civil.month = static_cast<std::int32_t>(total - year * 12 + 1);
  constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const std::int32_t lastDay = kDays[civil.month - 1] + (civil.month == 2 && leap ? 1 : 0);
  // Because of this cut, adding a month and taking it off again need not return to the start: 31
  // January becomes 28 February, then 28 January.
  if (civil.day > lastDay) civil.day = lastDay;
  return platform::toSerial(civil);
}

// The first day of week 1 of `year`, by the first-week rule: 1 the week of 1 January, 2 the first with four
// days of the year, 3 the first whole week.
std::int64_t firstWeekStart(std::int32_t year, std::int32_t firstDay, std::int32_t firstWeek) {
  const auto january1 = static_cast<std::int64_t>(platform::toSerial({year, 1, 1, 0, 0, 0}));
  // How many days 1 January lies after the start of its week, 0 to 6. In 2026 it is a Thursday
  // (5), so with Sunday first this is 4 and the week starts on 28 December 2025.
  const std::int64_t intoWeek = (weekdayOf(january1) - firstDay + 7) % 7;
  const std::int64_t start = january1 - intoWeek;
  // 7 - intoWeek is the number of that week's days in the new year. With 4 days gone only 3
  // remain, so week 1 starts on 4 January instead.
  if (firstWeek == 2 && 7 - intoWeek < 4) return start + 7;
  if (firstWeek == 3 && intoWeek != 0) return start + 7;
  return start;
}

std::int32_t weekOfYear(double serial, std::int32_t firstDay, std::int32_t firstWeek) {
  const std::int64_t day = dayNumber(serial);
  std::int32_t year = platform::toCivil(serial).year;
  std::int64_t start = firstWeekStart(year, firstDay, firstWeek);
  // A date before week 1 belongs to the last week of the previous year. With Sunday first and rule
  // 2, 1 January 2026 counts from 29 December 2024 and lands in week 53. Nothing is moved at the
  // other end, so late December keeps its own year's numbering.
  if (day < start) start = firstWeekStart(--year, firstDay, firstWeek);
  return static_cast<std::int32_t>((day - start) / 7 + 1);
}

std::int32_t firstWeekArgument(Args args, std::size_t index, std::string_view function) {
  // Leaving the argument out and passing 0 both mean rule 1, so callers only see 1 to 3.
  if (!given(args, index)) return 1;
  const std::int32_t rule = platform::toInt32(args[index]);
  if (rule < 0 || rule > 3) raiseInvalidCall(function);
  return rule == 0 ? 1 : rule;
}

// Rounds down, where plain division truncates towards zero: -1 by 3600 gives -1, not 0. The
// divisor must be positive.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

Value dateAdd(const BuiltinContext& context, Args args) {
  const Interval interval = intervalArgument(args[0], "DateAdd");
  // A Null number is an error, and it is raised even when the date is Null as well. Only a Null
  // date gives Null.
  if (args[1].isNull()) platform::raiseInvalidUseOfNull();
  // Held in 64 bits so that multiplying by as much as 604800 seconds cannot overflow.
  const std::int64_t number = platform::toInt32(args[1]);
  if (args[2].isNull()) return args[2];
  const double serial = serialOf(context, args[2]);
  switch (interval) {
    // A year is added as twelve months, so the cut to the month's last day applies: 29 February
    // 2024 plus one year is 28 February 2025.
    case Interval::Year: return dateResult(addMonths(serial, number * 12), "DateAdd");
    case Interval::Quarter: return dateResult(addMonths(serial, number * 3), "DateAdd");
    case Interval::Month: return dateResult(addMonths(serial, number), "DateAdd");
    case Interval::DayOfYear:
    case Interval::Day:
    // All three add calendar days. The weekday interval does not skip weekends.
    case Interval::Weekday: return dateResult(serialOfSeconds(absoluteSeconds(serial) + number * 86400), "DateAdd");
    case Interval::Week: return dateResult(serialOfSeconds(absoluteSeconds(serial) + number * 604800), "DateAdd");
    case Interval::Hour: return dateResult(serialOfSeconds(absoluteSeconds(serial) + number * 3600), "DateAdd");
    case Interval::Minute: return dateResult(serialOfSeconds(absoluteSeconds(serial) + number * 60), "DateAdd");
    case Interval::Second: return dateResult(serialOfSeconds(absoluteSeconds(serial) + number), "DateAdd");
  }
  return Value();  // unreachable: every interval is handled above
}

// How many interval boundaries lie between the two dates, negative when the second is earlier.
Value dateDiff(const BuiltinContext& context, Args args) {
  const Interval interval = intervalArgument(args[0], "DateDiff");
  const std::int32_t firstDay = firstDayArgument(args, 3, "DateDiff");
  // Called only for the check it makes. The result is dropped because no interval here depends on
  // the first-week rule.
  firstWeekArgument(args, 4, "DateDiff");
  if (args[1].isNull() || args[2].isNull()) return Value(platform::NullValue{});
  const double from = serialOf(context, args[1]);
  const double to = serialOf(context, args[2]);
  const platform::CivilTime a = platform::toCivil(from);
  const platform::CivilTime b = platform::toCivil(to);
  std::int64_t difference = 0;
  switch (interval) {
    case Interval::Year: difference = b.year - a.year; break;
    // Quarters are numbered across years: the last of 2025 is 8103 and the first of 2026 is 8104,
    // so a single day over New Year counts as 1.
    case Interval::Quarter: difference = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3); break;
    case Interval::Month: difference = (b.year * 12 + b.month) - (a.year * 12 + a.month); break;
    case Interval::DayOfYear:
    case Interval::Day: difference = dayNumber(to) - dayNumber(from); break;
    // Counts full spans of seven days and truncates towards zero: 10 days give 1 and -10 days give
    // -1.
    case Interval::Weekday: difference = (dayNumber(to) - dayNumber(from)) / 7; break;
    case Interval::Week: {
      const auto weekStart = [&](double serial) {
        const std::int64_t day = dayNumber(serial);
        // Both dates are moved back to the start of their weeks, so the difference is a multiple
        // of 7. With Sunday first, Saturday to the next day counts as one week.
        return day - (weekdayOf(day) - firstDay + 7) % 7;
      };
      difference = (weekStart(to) - weekStart(from)) / 7;
      break;
    }
    // Each side is rounded down before subtracting, so clock hours are counted, not elapsed ones:
    // 9:59 to 10:01 gives 1. Rounding down keeps this even for times before day zero.
    case Interval::Hour: difference = floorDivide(absoluteSeconds(to), 3600) - floorDivide(absoluteSeconds(from), 3600); break;
    case Interval::Minute: difference = floorDivide(absoluteSeconds(to), 60) - floorDivide(absoluteSeconds(from), 60); break;
    case Interval::Second: difference = absoluteSeconds(to) - absoluteSeconds(from); break;
  }
  // Seconds can exceed the 32-bit result once the dates lie some 68 years apart.
  if (difference > INT32_MAX || difference < INT32_MIN) platform::raiseOverflow();
  return Value(static_cast<std::int32_t>(difference));
}

Value datePart(const BuiltinContext& context, Args args) {
  const Interval interval = intervalArgument(args[0], "DatePart");
  const std::int32_t firstDay = firstDayArgument(args, 2, "DatePart");
  const std::int32_t firstWeek = firstWeekArgument(args, 3, "DatePart");
  if (args[1].isNull()) return args[1];
  const double serial = serialOf(context, args[1]);
  const platform::CivilTime civil = platform::toCivil(serial);
  std::int32_t part = 0;
  switch (interval) {
    case Interval::Year: part = civil.year; break;
    case Interval::Quarter: part = (civil.month - 1) / 3 + 1; break;
    case Interval::Month: part = civil.month; break;
    case Interval::DayOfYear:
      // Counts from 1, so 1 January is 1 and 1 February is 32.
      part = static_cast<std::int32_t>(dayNumber(serial) -
                                       static_cast<std::int64_t>(platform::toSerial({civil.year, 1, 1, 0, 0, 0})) + 1);
      break;
    case Interval::Day: part = civil.day; break;
    // The same formula as Weekday: the chosen first day is 1 and the day before it is 7.
    case Interval::Weekday: part = (weekdayOf(dayNumber(serial)) - firstDay + 7) % 7 + 1; break;
    case Interval::Week: part = weekOfYear(serial, firstDay, firstWeek); break;
    case Interval::Hour: part = civil.hour; break;
    case Interval::Minute: part = civil.minute; break;
    case Interval::Second: part = civil.second; break;
  }
  return Value(static_cast<std::int16_t>(part));
}

}  // namespace tavrin::host::builtins
