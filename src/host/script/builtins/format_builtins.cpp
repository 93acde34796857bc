// FormatNumber, FormatCurrency and FormatPercent. The locale is fixed at en-US, whatever the machine's:
// "." before the decimals, "," between thousands, "$" before an amount, a negative amount in parentheses.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/error.h"

namespace tavrin::host::builtins {
namespace {

// A tristate argument: -1 true, 0 false, -2 (or left out) the locale's default.
bool tristate(Args args, std::size_t index, bool byDefault) {
  if (!given(args, index)) return byDefault;
  const std::int32_t value = platform::toInt32(args[index]);
  return value == -2 ? byDefault : value != 0;
}

struct NumberStyle {
  std::string_view function;
  std::string_view prefix;  // before the digits
  std::string_view suffix;  // after them
  double scale;
  bool parenthesesByDefault;
};

// Formats args[0] with the optional (digits, leading zero, parentheses, grouping) arguments that all three share.
Value formatWithStyle(Args args, const NumberStyle& style) {
  if (args[0].isNull()) platform::raiseTypeMismatch();
  const std::int32_t digits = given(args, 1) ? platform::toInt32(args[1]) : 2;
  if (digits < -1 || digits > 99) raiseInvalidCall(style.function);
  const bool leadingZero = tristate(args, 2, true);
  const bool parentheses = tristate(args, 3, style.parenthesesByDefault);
  const bool grouped = tristate(args, 4, true);
  const double number = platform::toDouble(args[0]) * style.scale;

  char buffer[512];
  const int precision = digits < 0 ? 2 : digits;
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", precision, std::fabs(number));
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) platform::raiseOverflow();
  const std::string plain(buffer, static_cast<std::size_t>(length));
  const std::size_t point = plain.find('.');
  const std::string digitsBefore = plain.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : plain.substr(point);
  std::string whole;
  for (std::size_t i = 0; i < digitsBefore.size(); ++i) {
    if (grouped && i > 0 && (digitsBefore.size() - i) % 3 == 0) whole += ',';
    whole += digitsBefore[i];
  }
  if (whole == "0" && !leadingZero && !fraction.empty()) whole.clear();
  const bool negative = number < 0 && plain.find_first_of("123456789") != std::string::npos;
  std::string text;
  if (negative) text += parentheses ? '(' : '-';
  text.append(style.prefix).append(whole).append(fraction).append(style.suffix);
  if (negative && parentheses) text += ')';
  return Value(std::move(text));
}

}  // namespace

Value formatNumber(const BuiltinContext&, Args args) { return formatWithStyle(args, {"FormatNumber", "", "", 1, false}); }

Value formatCurrency(const BuiltinContext&, Args args) {
  return formatWithStyle(args, {"FormatCurrency", "$", "", 1, true});
}

Value formatPercent(const BuiltinContext&, Args args) {
  return formatWithStyle(args, {"FormatPercent", "", "%", 100, false});
}

}  // namespace tavrin::host::builtins
