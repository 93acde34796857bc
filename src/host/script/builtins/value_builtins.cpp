// Built-ins over values as such: conversions, kinds of value, whole parts.
#include <cmath>
#include <cstdint>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/classes/class_registry.h"
#include "platform/pagehost/server.h"

namespace tavrin::host::builtins {
namespace {

using platform::ValueType;

// Wraps a C++ bool in the platform's own truth constants, so the predicates below return a Boolean
// and not a number.
Value truthOf(bool condition) { return Value(condition ? platform::kTrue : platform::kFalse); }

// Int and Fix keep the kind of their argument; text becomes a double.
template <class Round>
Value wholePart(const Value& value, Round round) {
  // The switch picks the kind of the result, while the callable only decides the direction of
  // rounding. Null, the integers and Byte are whole already and go back untouched, so a Null
  // argument gives Null and not an error.
  switch (value.type()) {
    case ValueType::Null:
    case ValueType::Int16:
    case ValueType::Int32: return value;
    case ValueType::Empty: return Value(std::int16_t{0});
    // A truth value leaves as its raw number, so the result is no longer a Boolean.
    case ValueType::Truth: return Value(value.truth().raw);
    case ValueType::Byte: return value;
    // Rounding the serial drops the time of day but keeps the kind Date: 2.75 becomes 2. Before
    // day zero the callable matters, as -1.5 goes to -2 with floor and to -1 with trunc.
    case ValueType::Date: return Value(platform::DateValue{round(value.date().serial)});
    case ValueType::Single: return Value(platform::SingleValue{static_cast<float>(round(value.single()))});
    case ValueType::Currency: {
      // Rounding happens in whole currency units, and the result is scaled up again for storage:
      // 2.5 under floor gives 2, stored as 2 * kCurrencyScale.
      const double whole = round(platform::toDouble(value));
      return Value(platform::CurrencyValue{static_cast<std::int64_t>(whole) * platform::kCurrencyScale});
    }
    default: return Value(round(platform::toDouble(value)));
  }
}

}  // namespace

// The conversions leave all checking to the platform helpers, whose errors pass straight through
// to the caller. Each reads args[0] without looking at the count, so at least one argument must
// have been ensured before the call.
Value cStr(const BuiltinContext&, Args args) { return Value(platform::toText(args[0])); }
Value cInt(const BuiltinContext&, Args args) { return Value(platform::toInt16(args[0])); }
Value cLng(const BuiltinContext&, Args args) { return Value(platform::toInt32(args[0])); }
Value cDbl(const BuiltinContext&, Args args) { return Value(platform::toDouble(args[0])); }
Value cBool(const BuiltinContext&, Args args) { return Value(platform::toTruth(args[0])); }
// The wrapper type makes the result a Byte value; cSng wraps its float in the same way to mark it
// as Single.
Value cByte(const BuiltinContext&, Args args) { return Value(platform::ByteValue{platform::toByte(args[0])}); }
Value cSng(const BuiltinContext&, Args args) { return Value(platform::SingleValue{platform::toSingle(args[0])}); }
Value cCur(const BuiltinContext&, Args args) { return Value(platform::toCurrency(args[0])); }

Value varType(const BuiltinContext&, Args args) {
  // The sum, 8204, still fits the 16-bit result. Every array reports this one number, whatever its
  // elements hold.
  constexpr std::int16_t kArrayOfVariants = 8192 + 12;
  std::int16_t kind = 0;
  // With no default branch, a compiler that warns about incomplete switches can point here when
  // ValueType gains a kind. The numbers are what scripts compare against, so they must not be
  // renumbered.
  switch (args[0].type()) {
    case ValueType::Empty: kind = 0; break;
    case ValueType::Null: kind = 1; break;
    case ValueType::Int16: kind = 2; break;
    case ValueType::Int32: kind = 3; break;
    case ValueType::Single: kind = 4; break;
    case ValueType::Double: kind = 5; break;
    case ValueType::Currency: kind = 6; break;
    case ValueType::Date: kind = 7; break;
    case ValueType::Text: kind = 8; break;
    case ValueType::Object: kind = 9; break;
    case ValueType::Missing: kind = 10; break;
    case ValueType::Truth: kind = 11; break;
    case ValueType::Byte: kind = 17; break;
    case ValueType::Array: kind = kArrayOfVariants; break;
  }
  return Value(kind);
}

Value typeName(const BuiltinContext&, Args args) {
  switch (args[0].type()) {
    case ValueType::Empty: return Value("Empty");
    case ValueType::Null: return Value("Null");
    case ValueType::Int16: return Value("Integer");
    case ValueType::Int32: return Value("Long");
    case ValueType::Single: return Value("Single");
    case ValueType::Double: return Value("Double");
    case ValueType::Currency: return Value("Currency");
    case ValueType::Date: return Value("Date");
    case ValueType::Text: return Value("String");
    // An object names itself through its virtual typeName, so a page class reports its own name.
    // The reference has to be tested first, because a value of kind Object may hold none.
    case ValueType::Object: return args[0].object() ? Value(args[0].object()->typeName()) : Value("Nothing");
    case ValueType::Missing: return Value("Error");
    case ValueType::Truth: return Value("Boolean");
    case ValueType::Byte: return Value("Byte");
    case ValueType::Array: return Value("Variant()");
  }
  return Value();  // unreachable: every kind is named above
}

Value isEmpty(const BuiltinContext&, Args args) { return truthOf(args[0].isEmpty()); }
Value isNull(const BuiltinContext&, Args args) { return truthOf(args[0].isNull()); }
// Only the kind is tested, so a reference that holds no object still counts as an object.
Value isObject(const BuiltinContext&, Args args) { return truthOf(args[0].type() == ValueType::Object); }
Value isArray(const BuiltinContext&, Args args) { return truthOf(args[0].type() == ValueType::Array); }

Value isNumeric(const BuiltinContext& context, Args args) {
  switch (args[0].type()) {
    case ValueType::Empty:
    case ValueType::Truth:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Double:
    case ValueType::Byte:
    case ValueType::Single:
    case ValueType::Currency: return truthOf(true);
    case ValueType::Text:
      // The conversion itself is the test, and its result is thrown away. This keeps the answer in
      // step with cDbl, which uses the same helper. Only automation errors mean "not numeric";
      // other exceptions go on to the caller.
      try {
        platform::toDouble(args[0]);
        return truthOf(true);
      } catch (const platform::AutomationError&) {
        return truthOf(false);
      }
    case ValueType::Object: {
      // An object is as numeric as its default value; a default that is an object again is not.
      const platform::ObjectRef& object = args[0].object();
      if (!object || object->defaultMember().empty()) return truthOf(false);
      // The one-element array lets the fetched value be passed on as an argument list. Since an
      // object result is turned away first, the recursion goes one level deep at most. An error
      // raised by the default member is not caught here.
      const Value value[] = {platform::invoke(object, object->defaultMember(), platform::kGet | platform::kCall)};
      return value[0].type() == ValueType::Object ? truthOf(false) : isNumeric(context, value);
    }
    default: return truthOf(false);
  }
}

// Floor goes toward negative infinity, so -2.5 gives -3, where fix below cuts toward zero and
// gives -2. For positive numbers the two agree.
Value intPart(const BuiltinContext&, Args args) {
  return wholePart(args[0], [](double value) { return std::floor(value); });
}

Value fix(const BuiltinContext&, Args args) {
  return wholePart(args[0], [](double value) { return std::trunc(value); });
}

Value abs(const BuiltinContext&, Args args) {
  const Value& value = args[0];
  switch (value.type()) {
    case ValueType::Null:
    case ValueType::Byte: return value;
    case ValueType::Empty: return Value(std::int16_t{0});
    // Any non-zero raw value counts as 1, and the result is an integer, not a Boolean.
    case ValueType::Truth: return Value(static_cast<std::int16_t>(value.truth().raw == 0 ? 0 : 1));
    case ValueType::Single: return Value(platform::SingleValue{std::fabs(value.single())});
    case ValueType::Currency: {
      const std::int64_t scaled = value.currency().scaled;
      // The lowest 64-bit amount has no positive counterpart and no wider currency kind to move
      // to, so it raises overflow before the negation could go wrong.
      if (scaled == INT64_MIN) platform::raiseOverflow();
      return Value(platform::CurrencyValue{scaled < 0 ? -scaled : scaled});
    }
    case ValueType::Int16:
      // -32768 has no positive 16-bit counterpart, so the result widens to Int32. The Int32 case
      // widens its own minimum to a double for the same reason.
      if (value.int16() == INT16_MIN) return Value(std::int32_t{32768});
      return Value(static_cast<std::int16_t>(value.int16() < 0 ? -value.int16() : value.int16()));
    case ValueType::Int32:
      if (value.int32() == INT32_MIN) return Value(2147483648.0);
      return Value(value.int32() < 0 ? -value.int32() : value.int32());
    default: return Value(std::fabs(platform::toDouble(value)));
  }
}

Value createObject(const BuiltinContext& context, Args args) {
  platform::ObjectRef object = platform::createObject(platform::toText(args[0]));
  // A page server, when there is one, confines the new object before the script receives it, so
  // this has to stay ahead of the return. Without a server the object is handed out as created.
  if (context.server != nullptr) context.server->confine(object);
  return Value(std::move(object));
}

}  // namespace tavrin::host::builtins
