// The date and time built-ins, over the page's clock.
#include <cmath>
#include <cstdint>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/date_serial.h"
#include "platform/automation/error.h"

namespace tavrin::host::builtins {
namespace {

using platform::ValueType;

// A date argument: a date, a number of days, or ISO text.
double serialOf(const Value& value) {
  if (value.type() == ValueType::Date) return value.date().serial;
  if (value.type() == ValueType::Text) {
    if (const auto date = platform::parseIsoDate(value.text())) return date->serial;
  }
  return platform::toDouble(value);
}

template <std::int32_t platform::CivilTime::*Field>
Value part(Args args) {
  if (args[0].isNull()) return args[0];
  return Value(static_cast<std::int16_t>(platform::toCivil(serialOf(args[0])).*Field));
}

}  // namespace

Value now(const BuiltinContext& context, Args) { return Value(context.now); }

Value date(const BuiltinContext& context, Args) { return Value(platform::DateValue{std::floor(context.now.serial)}); }

Value time(const BuiltinContext& context, Args) {
  return Value(platform::DateValue{context.now.serial - std::floor(context.now.serial)});
}

Value year(const BuiltinContext&, Args args) { return part<&platform::CivilTime::year>(args); }
Value month(const BuiltinContext&, Args args) { return part<&platform::CivilTime::month>(args); }
Value day(const BuiltinContext&, Args args) { return part<&platform::CivilTime::day>(args); }
Value hour(const BuiltinContext&, Args args) { return part<&platform::CivilTime::hour>(args); }
Value minute(const BuiltinContext&, Args args) { return part<&platform::CivilTime::minute>(args); }
Value second(const BuiltinContext&, Args args) { return part<&platform::CivilTime::second>(args); }

}  // namespace tavrin::host::builtins
