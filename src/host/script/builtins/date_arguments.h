#pragma once
// What the date built-ins share: reading a date argument, and the day and weekday of a serial.

#include <cmath>
#include <cstdint>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/date_serial.h"
#include "platform/automation/date_text.h"
#include "platform/automation/error.h"

namespace tavrin::host::builtins {

// A date argument: a date, a number of days, or date text as en-US pages write it.
inline double serialOf(const BuiltinContext& context, const Value& value) {
  if (value.type() == platform::ValueType::Date) return value.date().serial;
  if (value.type() == platform::ValueType::Text) {
    if (const auto date = platform::parseDateText(value.text(), platform::toCivil(context.now.serial).year)) {
      return date->serial;
    }
  }
  return platform::toDouble(value);
}

// The serial as a date value, or error 5 outside the years 100 to 9999.
inline Value dateResult(double serial, std::string_view function) {
  if (!(serial >= platform::kFirstDateSerial && serial <= platform::kLastDateSerial)) raiseInvalidCall(function);
  return Value(platform::DateValue{serial});
}

// Days since 30 December 1899 of the serial's calendar date; times before that date count forward too.
inline std::int64_t dayNumber(double serial) {
  const platform::CivilTime civil = platform::toCivil(serial);
  return static_cast<std::int64_t>(platform::toSerial({civil.year, civil.month, civil.day, 0, 0, 0}));
}

// 1 for Sunday to 7 for Saturday.
inline std::int32_t weekdayOf(std::int64_t day) { return static_cast<std::int32_t>(((day % 7) + 13) % 7 + 1); }

// A first-day-of-week argument: 1 (Sunday) to 7; 0, the system's, is Sunday in en-US.
inline std::int32_t firstDayArgument(Args args, std::size_t index, std::string_view function) {
  if (!given(args, index)) return 1;
  const std::int32_t first = platform::toInt32(args[index]);
  if (first < 0 || first > 7) raiseInvalidCall(function);
  return first == 0 ? 1 : first;
}

}  // namespace tavrin::host::builtins
