/*
 * Converts automation values from one kind to another, raising a page error where no conversion
 * exists. Each conversion switches on the kind held; an object is first replaced by its default
 * value and the conversion starts again with that. Text is split into sign, whole part and
 * fraction, so integer and currency results are rounded on the digits themselves and not on a
 * binary approximation. Ties go to the even neighbour on these paths, and range checks come after
 * rounding to an integer. Empty counts as zero, false or no text, while Null raises its own error.
 */
#include "platform/automation/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/automation/date_serial.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as text: optional sign, digits, optional fraction; no exponent.
struct DecimalText {
  bool negative = false;
  // Both parts are views into the parsed text, so they are valid only while that text lives.
  std::string_view whole;
  std::string_view fraction;
};

// One side of the point may be empty but not both: " -.5 " gives a negative number with fraction
// "5", and "5." is accepted. ".", "-", "1e3" and "1,000" give nullopt, since every character must
// be used up.
std::optional<DecimalText> parseDecimal(std::string_view text) {
  text = trimBlanks(text);
  DecimalText result;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    result.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  while (i < text.size() && isDigit(text[i])) ++i;
  result.whole = text.substr(0, i);
  if (i < text.size() && text[i] == '.') {
    const std::size_t start = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    result.fraction = text.substr(start, i - start);
  }
  if (i != text.size() || (result.whole.empty() && result.fraction.empty())) return std::nullopt;
  return result;
}

// Rounds half to even and checks the range, all in exact decimal arithmetic.
template <class Int>
Int decimalToInteger(const DecimalText& decimal) {
  // One more than the largest Int, so that -limit is the smallest: 32768 for a 16-bit result,
  // which admits -32768 but not 32768. The sum is made in 64 bits because it does not fit Int.
  constexpr auto limit = static_cast<std::int64_t>(std::numeric_limits<Int>::max()) + 1;
  std::string_view whole = decimal.whole;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  // Leading zeros are gone by now, so only significant digits count. Twelve of them fit easily in
  // 64 bits, and a longer number is out of range for both result types anyway.
  if (whole.size() > 12) raiseOverflow();
  std::int64_t magnitude = 0;
  for (char c : whole) magnitude = magnitude * 10 + (c - '0');
  if (!decimal.fraction.empty()) {
    const char first = decimal.fraction.front();
    // Any nonzero digit after the first lifts a 5 above the exact half: "2.5" gives 2 and "3.5"
    // gives 4, but "2.501" gives 3.
    const bool restNonZero = decimal.fraction.find_first_not_of('0', 1) != std::string_view::npos;
    if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 == 1))) ++magnitude;
  }
  const std::int64_t value = decimal.negative ? -magnitude : magnitude;
  // Checked after rounding and with the sign applied: for 16 bits "32767.4" passes as 32767, while
  // "32767.5" becomes 32768 and overflows.
  if (value < -limit || value > limit - 1) raiseOverflow();
  return static_cast<Int>(value);
}

template <class Int>
Int doubleToInteger(double value) {
  // NaN compares false with both bounds below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) raiseOverflow();
  const double rounded = std::nearbyint(value);  // the default mode rounds half to even
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    raiseOverflow();
  }
  return static_cast<Int>(rounded);
}

// Whole units, the ten-thousandths rounded half to even.
std::int64_t currencyToInteger(CurrencyValue amount) {
  // Division truncates toward zero and the remainder takes the amount's sign. For -3.5, scaled is
  // -35000: whole is -3, rest is -5000, and twice the rest equals the scale. As -3 is odd, the
  // result steps away from zero to -4; -2.5 stays at -2.
  std::int64_t whole = amount.scaled / kCurrencyScale;
  const std::int64_t rest = amount.scaled % kCurrencyScale;
  const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
  if (twice > kCurrencyScale || (twice == kCurrencyScale && whole % 2 != 0)) whole += rest < 0 ? -1 : 1;
  return whole;
}

// Where a plain value is needed, an object stands for its default property; a default that yields an
// object again is followed a few steps, never forever. Nothing and objects without one: Type mismatch.
Value defaultValueOf(const Value& value) {
  // Bounds a chain of defaults, such as an object whose default member returns itself. If an
  // object is still there after eight steps, the check after the loop raises Type mismatch. A
  // default that yields Null is returned as it is, and the calling conversion decides what to do
  // with it.
  constexpr int kMaxSteps = 8;
  Value current = value;
  for (int step = 0; step < kMaxSteps && current.type() == ValueType::Object; ++step) {
    const ObjectRef object = current.object();
    if (!object || object->defaultMember().empty()) break;
    current = object->invoke(object->defaultMember(), kGet | kCall, {});
  }
  if (current.type() == ValueType::Object) raiseTypeMismatch();
  return current;
}

template <class Int>
Int toInteger(const Value& value) {
  switch (value.type()) {
    case ValueType::Empty: return 0;
    // The raw number is taken over, so kTrue becomes -1 and not 1.
    case ValueType::Truth: return static_cast<Int>(value.truth().raw);
    case ValueType::Int16: return static_cast<Int>(value.int16());
    // A double holds each 32-bit integer exactly, so this detour only adds the range check needed
    // when Int is 16 bits wide.
    case ValueType::Int32: return doubleToInteger<Int>(static_cast<double>(value.int32()));
    case ValueType::Double: return doubleToInteger<Int>(value.number());
    case ValueType::Date: return doubleToInteger<Int>(value.date().serial);
    case ValueType::Byte: return static_cast<Int>(value.byte());
    case ValueType::Single: return doubleToInteger<Int>(value.single());
    // Rounded in integers first; the whole units that remain are below 2^53, so the double carries
    // them exactly.
    case ValueType::Currency: return doubleToInteger<Int>(static_cast<double>(currencyToInteger(value.currency())));
    case ValueType::Text:
      if (auto decimal = parseDecimal(value.text())) return decimalToInteger<Int>(*decimal);
      raiseTypeMismatch();
    case ValueType::Null: raiseInvalidUseOfNull();
    // defaultValueOf returns no object, so this recursion goes one level deep.
    case ValueType::Object: return toInteger<Int>(defaultValueOf(value));
    case ValueType::Missing:
    case ValueType::Array: break;
  }
  raiseTypeMismatch();
}

template <class Number>
std::string decimalText(Number number) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  // to_chars writes no terminating zero, so the length has to come from result.ptr.
  return std::string(buffer, result.ptr);
}

// Fifteen significant digits (seven for a Single), the exponent as "E+15" or "E-05", as classic pages show numbers.
std::string doubleText(double number, int digits = 15) {
  char buffer[64];
  // The general format drops trailing zeros and turns to an exponent when the number needs more
  // than `digits` places before the point: 0.5 stays "0.5", while 1e15 at fifteen digits gives
  // "1e+15", which then gets its capital E.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, digits);
  std::string text(buffer, result.ptr);
  const std::size_t exponent = text.find('e');
  if (exponent != std::string::npos) text[exponent] = 'E';
  return text;
}

// Up to four decimals, trailing zeros dropped: "0.5", "-12.3456", "7".
std::string currencyText(CurrencyValue amount) {
  const bool negative = amount.scaled < 0;
  // Negated as unsigned, because the smallest 64-bit amount has no positive signed counterpart.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(amount.scaled) : static_cast<std::uint64_t>(amount.scaled);
  std::string text = (negative ? "-" : "") + decimalText(magnitude / kCurrencyScale);
  // Adding the scale keeps the leading zeros of the fraction: for 0.05 the remainder 500 becomes
  // 10500, and without its first digit "0500", which is trimmed to "05".
  std::string fraction = decimalText(magnitude % kCurrencyScale + kCurrencyScale).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text.append(".").append(fraction);
  return text;
}

}  // namespace

std::uint8_t toByte(const Value& value) {
  // Resolved before the truth check, so an object whose default value is True also gives 255.
  if (value.type() == ValueType::Object) return toByte(defaultValueOf(value));
  if (value.type() == ValueType::Truth) return value.truth() ? 255 : 0;  // True's bits, not its value -1
  // Rounding happens in toInt16, before the byte range is tested: 254.5 gives 254, but 255.5
  // becomes 256 and overflows.
  const std::int16_t number = toInt16(value);
  if (number < 0 || number > 255) raiseOverflow();
  return static_cast<std::uint8_t>(number);
}

float toSingle(const Value& value) {
  const double number = toDouble(value);
  // Tested while still a double, since converting a number beyond the float range is undefined.
  if (std::fabs(number) > std::numeric_limits<float>::max()) raiseOverflow();
  return static_cast<float>(number);
}

CurrencyValue toCurrency(const Value& value) {
  if (value.type() == ValueType::Object) return toCurrency(defaultValueOf(value));
  if (value.type() == ValueType::Currency) return value.currency();
  if (value.type() == ValueType::Text) {
    // Text converts exactly, without passing through a double.
    if (auto decimal = parseDecimal(value.text())) {
      std::string_view whole = decimal->whole;
      while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
      // Fifteen digits are enough for the largest whole amount a 64-bit count of ten-thousandths
      // can hold, and they keep the sum below from overflowing.
      if (whole.size() > 15) raiseOverflow();
      std::int64_t scaled = 0;
      for (char c : whole) scaled = scaled * 10 + (c - '0');
      // Four digits are kept and the fifth decides the rounding, so shorter fractions are padded:
      // "1.5" becomes "50000". For "1.23455" the kept amount is 12345 and the fifth digit an exact
      // half; 12345 is odd, so the result is 12346, that is 1.2346.
      std::string fraction(decimal->fraction.substr(0, 5));
      fraction.resize(5, '0');
      std::int64_t digits = 0;
      for (char c : fraction.substr(0, 4)) digits = digits * 10 + (c - '0');
      if (scaled > (std::numeric_limits<std::int64_t>::max() - digits) / kCurrencyScale) raiseOverflow();
      scaled = scaled * kCurrencyScale + digits;
      const bool restNonZero = decimal->fraction.size() > 5 &&
                               decimal->fraction.find_first_not_of('0', 5) != std::string_view::npos;
      if (fraction[4] > '5' || (fraction[4] == '5' && (restNonZero || scaled % 2 == 1))) ++scaled;
      return CurrencyValue{decimal->negative ? -scaled : scaled};
    }
    raiseTypeMismatch();
  }
  const double scaled = std::nearbyint(toDouble(value) * kCurrencyScale);
  // The bound is 2^63. Written as a negated "less than", the test also catches NaN, for which each
  // ordered comparison is false.
  if (!(std::fabs(scaled) < 9.2233720368547758e18)) raiseOverflow();
  return CurrencyValue{static_cast<std::int64_t>(scaled)};
}

std::int16_t toInt16(const Value& value) { return toInteger<std::int16_t>(value); }

std::int32_t toInt32(const Value& value) { return toInteger<std::int32_t>(value); }

double toDouble(const Value& value) {
  switch (value.type()) {
    case ValueType::Empty: return 0.0;
    case ValueType::Truth: return value.truth().raw;
    case ValueType::Int16: return value.int16();
    case ValueType::Int32: return value.int32();
    case ValueType::Double: return value.number();
    case ValueType::Date: return value.date().serial;
    case ValueType::Byte: return value.byte();
    case ValueType::Single: return value.single();
    case ValueType::Currency: return static_cast<double>(value.currency().scaled) / kCurrencyScale;
    case ValueType::Text:
      if (auto decimal = parseDecimal(value.text())) {
        // Rebuilt from the parsed parts because from_chars accepts neither a leading plus nor
        // leading blanks; the sign is applied afterwards.
        std::string plain(decimal->whole.empty() ? "0" : decimal->whole);
        if (!decimal->fraction.empty()) plain.append(".").append(decimal->fraction);
        double number = 0.0;
        std::from_chars(plain.data(), plain.data() + plain.size(), number);
        return decimal->negative ? -number : number;
      }
      raiseTypeMismatch();
    case ValueType::Null: raiseInvalidUseOfNull();
    case ValueType::Object: return toDouble(defaultValueOf(value));
    case ValueType::Missing:
    case ValueType::Array: break;
  }
  raiseTypeMismatch();
}

std::string toText(Value&& value) {
  // Only text has a string to hand over; the caller's value should not be read for its content
  // afterwards. Other kinds are formatted by the overload below.
  if (value.type() == ValueType::Text) return std::move(value).takeText();
  return toText(std::as_const(value));
}

std::string toText(const Value& value) {
  switch (value.type()) {
    case ValueType::Empty: return {};
    case ValueType::Truth: return value.truth() ? "True" : "False";
    case ValueType::Int16: return decimalText(value.int16());
    case ValueType::Int32: return decimalText(value.int32());
    case ValueType::Double: return doubleText(value.number());
    case ValueType::Date: return formatDate(value.date());
    case ValueType::Byte: return decimalText(value.byte());
    // Seven digits hide the noise of widening a float: 0.1 held as a Single prints as "0.1".
    case ValueType::Single: return doubleText(value.single(), 7);
    case ValueType::Currency: return currencyText(value.currency());
    case ValueType::Text: return value.text();
    case ValueType::Null: raiseInvalidUseOfNull();
    case ValueType::Object: return toText(defaultValueOf(value));
    case ValueType::Missing:
    case ValueType::Array: break;
  }
  raiseTypeMismatch();
}

std::optional<TruthValue> truthWord(std::string_view text) {
  text = trimBlanks(text);
  // The length test keeps a lone "#" from serving as both marks. One pair is removed and blanks
  // inside it are not trimmed, so "# True #" names no truth value.
  if (text.size() >= 2 && text.front() == '#' && text.back() == '#') text = text.substr(1, text.size() - 2);
  if (equalsIgnoringCase(text, "True")) return kTrue;
  if (equalsIgnoringCase(text, "False")) return kFalse;
  return std::nullopt;
}

TruthValue toTruth(const Value& value) {
  switch (value.type()) {
    case ValueType::Empty: return kFalse;
    case ValueType::Truth: return value.truth();
    case ValueType::Text:
      if (const std::optional<TruthValue> word = truthWord(value.text())) return *word;
      return toDouble(value) != 0.0 ? kTrue : kFalse;
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Double:
    case ValueType::Date:
    case ValueType::Byte:
    case ValueType::Single:
    // Compared without rounding, so 0.4 is true here although toInt32 turns it into 0.
    case ValueType::Currency: return toDouble(value) != 0.0 ? kTrue : kFalse;
    case ValueType::Null: raiseInvalidUseOfNull();
    case ValueType::Object: return toTruth(defaultValueOf(value));
    case ValueType::Missing:
    case ValueType::Array: break;
  }
  raiseTypeMismatch();
}

ObjectRef toObjectRef(const Value& value) {
  // The value must hold an object reference itself; default members play no part here.
  if (value.type() != ValueType::Object) raiseObjectRequired();
  return value.object();
}

ObjectRef toObject(const Value& value) {
  ObjectRef object = toObjectRef(value);
  if (!object) raiseObjectRequired();
  return object;
}

}  // namespace tavrin::platform
