// The numeric built-ins: rounding and signs, roots, logarithms and angles, Hex and Oct, RGB, Rnd and Timer.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/error.h"

namespace tavrin::host::builtins {
namespace {

using platform::ValueType;

// Computes the numeric built-ins over converted arguments. Functions of a real number go through
// real, which hands back Null and sends the result to checkedDouble, where NaN and infinity become
// script errors. Hex and Oct share one digit writer. Rnd and Randomize share the 24-bit state in
// context.randomSeed, so the order of their calls decides the sequence. Timer and an argument-free
// Randomize take the same seconds since midnight.
constexpr double kSecondsPerDay = 86400.0;

Value checkedDouble(double result, std::string_view function) {
  // NaN has to be tested first, because it is not finite either and would otherwise be reported as
  // an overflow.
  if (std::isnan(result)) raiseInvalidCall(function);
  if (!std::isfinite(result)) platform::raiseOverflow();
  return Value(result);
}

// The argument of a function of a real number; Null gives Null.
template <class Function>
Value real(Args args, std::string_view name, Function function) {
  if (args[0].isNull()) return args[0];
  return checkedDouble(function(platform::toDouble(args[0])), name);
}

// Hex and Oct write 16-bit kinds in 16 bits and everything else as a 32-bit integer.
Value digits(Args args, unsigned bitsPerDigit) {
  const Value& value = args[0];
  if (value.isNull()) return value;
  std::uint32_t bits = 0;
  switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Truth:
    case ValueType::Int16:
    // Narrowing to 16 unsigned bits first stops the sign from spreading: an Int16 of -1 writes
    // FFFF, while an Int32 of -1 writes FFFFFFFF.
    case ValueType::Byte: bits = static_cast<std::uint16_t>(platform::toInt16(value)); break;
    default: bits = static_cast<std::uint32_t>(platform::toInt32(value)); break;
  }
  const std::uint32_t mask = (1u << bitsPerDigit) - 1;
  std::string text;
  // The body runs at least once, so zero writes "0" and not empty text.
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[bits & mask]);
    bits >>= bitsPerDigit;
  } while (bits != 0);
  return Value(std::move(text));
}

// The language's own 24-bit generator, so that a seeded sequence repeats as pages expect.
constexpr std::uint32_t kRandomMask = 0xFFFFFF;
// Dividing a 24-bit number by 2 to the 24th gives 0 up to but not including 1, and a float holds
// each such value exactly.
float randomFraction(std::uint32_t seed) { return static_cast<float>(seed) / 16777216.0f; }
// The unsigned product may wrap at 32 bits without harm to the result, since only the low 24 bits
// are kept.
std::uint32_t nextRandom(std::uint32_t seed) { return (seed * 0xFD43FDu + 0xC39EC3u) & kRandomMask; }

double secondsSinceMidnight(const BuiltinContext& context) {
  // Elapsed time comes from the steady clock, so changing the system clock while the page runs
  // does not make it jump.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - context.started).count();
  const double ofDay = (context.now.serial - std::floor(context.now.serial)) * kSecondsPerDay;
  // Wraps past midnight: 86390 seconds plus 20 elapsed gives 10.
  return std::fmod(ofDay + elapsed, kSecondsPerDay);
}

}  // namespace

Value round(const BuiltinContext&, Args args) {
  const Value& value = args[0];
  // The places are checked before the value's type is looked at, so a negative count is an error
  // even for a whole number or Null.
  const std::int32_t places = given(args, 1) ? platform::toInt32(args[1]) : 0;
  if (places < 0) raiseInvalidCall("Round");
  switch (value.type()) {
    // Whole-number kinds and Null have nothing to round and keep their type.
    case ValueType::Null:
    case ValueType::Truth:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Byte: return value;
    case ValueType::Empty: return Value(std::int16_t{0});
    default: break;
  }
  const double number = platform::toDouble(value);
  double rounded = number;
  // With more than 15 places the number is returned as it is. The same happens when scaling
  // overflows, since dividing infinity back would lose the value.
  if (places <= 15) {
    const double scale = std::pow(10.0, places);
    const double scaled = number * scale;
    if (std::isfinite(scaled)) rounded = std::nearbyint(scaled) / scale;  // half to even, as the language rounds
  }
  // The result goes back to the argument's own kind, so a Currency stays a Currency and a Date a
  // Date.
  switch (value.type()) {
    case ValueType::Single: return Value(platform::SingleValue{static_cast<float>(rounded)});
    case ValueType::Currency: return Value(platform::toCurrency(Value(rounded)));
    case ValueType::Date: return Value(platform::DateValue{rounded});
    default: return Value(rounded);
  }
}

Value sgn(const BuiltinContext&, Args args) {
  const double number = platform::toDouble(args[0]);
  return Value(static_cast<std::int16_t>(number > 0 ? 1 : number < 0 ? -1 : 0));
}

Value sqr(const BuiltinContext&, Args args) {
  // A negative argument gives NaN, which checkedDouble reports as an invalid call.
  return real(args, "Sqr", [](double x) { return x < 0 ? std::nan("") : std::sqrt(x); });
}

Value exp(const BuiltinContext&, Args args) {
  // A large argument such as 1000 gives infinity, which is reported as an overflow.
  return real(args, "Exp", [](double x) { return std::exp(x); });
}

Value log(const BuiltinContext&, Args args) {
  // Zero is sent to NaN as well. std::log would give minus infinity for it, and that would be
  // reported as an overflow.
  return real(args, "Log", [](double x) { return x <= 0 ? std::nan("") : std::log(x); });
}

Value sin(const BuiltinContext&, Args args) {
  return real(args, "Sin", [](double x) { return std::sin(x); });
}

Value cos(const BuiltinContext&, Args args) {
  return real(args, "Cos", [](double x) { return std::cos(x); });
}

Value tan(const BuiltinContext&, Args args) {
  return real(args, "Tan", [](double x) { return std::tan(x); });
}

Value atn(const BuiltinContext&, Args args) {
  return real(args, "Atn", [](double x) { return std::atan(x); });
}

Value hex(const BuiltinContext&, Args args) { return digits(args, 4); }
Value oct(const BuiltinContext&, Args args) { return digits(args, 3); }

Value rgb(const BuiltinContext&, Args args) {
  std::int32_t colour = 0;
  // Runs from the third argument to the first, so the first ends in the lowest byte: (255, 128, 0)
  // gives 128 * 256 + 255 = 33023.
  for (std::size_t i = 3; i-- > 0;) {
    const std::int32_t part = platform::toInt32(args[i]);
    if (part < 0) raiseInvalidCall("RGB");
    // Parts above 255 are cut to 255, so none spills into its neighbour's byte.
    colour = colour * 256 + (part > 255 ? 255 : part);
  }
  return Value(colour);
}

// Rnd: a new number; Rnd(0) the last one again; Rnd(negative) a number fixed by that seed.
Value rnd(const BuiltinContext& context, Args args) {
  if (given(args, 0)) {
    if (args[0].isNull()) platform::raiseInvalidUseOfNull();
    const float seed = platform::toSingle(args[0]);
    // Returns without advancing the state, so the call after it continues the sequence as if this
    // one had not been made.
    if (seed == 0) return Value(platform::SingleValue{randomFraction(context.randomSeed)});
    if (seed < 0) {
      // The seed is replaced by the argument's own bits, with the top byte added in before
      // masking. The earlier state plays no part, so the same negative number gives the same
      // result.
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(seed);
      context.randomSeed = (bits + (bits >> 24)) & kRandomMask;
    }
  }
  // Reached with no argument, a positive one or after reseeding. The size of a positive argument
  // makes no difference.
  context.randomSeed = nextRandom(context.randomSeed);
  return Value(platform::SingleValue{randomFraction(context.randomSeed)});
}

// Randomize mixes a number (the clock when left out) into the generator's state.
Value randomize(const BuiltinContext& context, Args args) {
  const double number = given(args, 0) ? platform::toDouble(args[0]) : secondsSinceMidnight(context);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
  // Only the upper half of the double, with its sign, exponent and leading digits, is used. The
  // next line folds it into 16 bits.
  std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
  high = ((high >> 16) ^ high) & 0xFFFF;
  // The low 8 bits of the old state survive, so the same number gives the same sequence only if
  // those bits were also the same. The result stays within 24 bits.
  context.randomSeed = (context.randomSeed & 0xFF) | (high << 8);
  return Value();
}

Value timer(const BuiltinContext& context, Args) {
  // A Single holds values this large late in the day only in steps of 1/128 second.
  return Value(platform::SingleValue{static_cast<float>(secondsSinceMidnight(context))});
}

}  // namespace tavrin::host::builtins
