#pragma once
// Automation values: what crosses every named-member call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavrin::platform {

class Object;
// A reference to an automation object; empty means Nothing.
using ObjectRef = std::shared_ptr<Object>;

struct ValueArray;
// An array value; see platform/value_array.h. Copies share it until one of them is changed.
using ArrayRef = std::shared_ptr<ValueArray>;

// The 16-bit automation truth value: 0 is false, anything else true (normally -1).
struct TruthValue {
  std::int16_t raw = 0;
  explicit operator bool() const { return raw != 0; }
  friend bool operator==(TruthValue, TruthValue) = default;
};
inline constexpr TruthValue kTrue{-1};
inline constexpr TruthValue kFalse{0};

// Marks an optional argument that the caller left out.
struct MissingArgument {
  friend bool operator==(MissingArgument, MissingArgument) = default;
};

// The value that stands for "no valid data"; most operations on it give Null again.
struct NullValue {
  friend bool operator==(NullValue, NullValue) = default;
};

// A point in time: days since 30 December 1899, the fraction the time of day.
struct DateValue {
  double serial = 0.0;
  friend bool operator==(DateValue, DateValue) = default;
};

// The three narrow numeric kinds of the language, each a distinct type so that no plain number turns into one.
struct ByteValue {
  std::uint8_t value = 0;
  friend bool operator==(ByteValue, ByteValue) = default;
};
struct SingleValue {
  float value = 0.0f;
  friend bool operator==(SingleValue, SingleValue) = default;
};
// A fixed-point amount with four decimals, held as ten-thousandths.
struct CurrencyValue {
  std::int64_t scaled = 0;
  friend bool operator==(CurrencyValue, CurrencyValue) = default;
};
inline constexpr std::int64_t kCurrencyScale = 10000;

enum class ValueType { Empty, Missing, Truth, Int16, Int32, Double, Text, Object, Null, Date, Array, Byte, Single, Currency };

class Value {
 public:
  Value() = default;
  Value(MissingArgument m) : data_(m) {}
  Value(TruthValue t) : data_(t) {}
  Value(std::int16_t v) : data_(v) {}
  Value(std::int32_t v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(ObjectRef object) : data_(std::move(object)) {}
  Value(NullValue n) : data_(n) {}
  Value(DateValue d) : data_(d) {}
  Value(ArrayRef array) : data_(std::move(array)) {}
  Value(ByteValue b) : data_(b) {}
  Value(SingleValue f) : data_(f) {}
  Value(CurrencyValue c) : data_(c) {}
  Value(bool) = delete;  // use kTrue / kFalse: the 16-bit kind is explicit

  ValueType type() const { return static_cast<ValueType>(data_.index()); }
  bool isEmpty() const { return type() == ValueType::Empty; }
  bool isMissing() const { return type() == ValueType::Missing; }
  bool isNull() const { return type() == ValueType::Null; }

  // Direct access; each throws std::bad_variant_access on the wrong kind.
  TruthValue truth() const { return std::get<TruthValue>(data_); }
  std::int16_t int16() const { return std::get<std::int16_t>(data_); }
  std::int32_t int32() const { return std::get<std::int32_t>(data_); }
  double number() const { return std::get<double>(data_); }
  const std::string& text() const { return std::get<std::string>(data_); }
  std::string takeText() && { return std::get<std::string>(std::move(data_)); }
  const ObjectRef& object() const { return std::get<ObjectRef>(data_); }
  DateValue date() const { return std::get<DateValue>(data_); }
  const ArrayRef& array() const { return std::get<ArrayRef>(data_); }
  ArrayRef& array() { return std::get<ArrayRef>(data_); }
  std::uint8_t byte() const { return std::get<ByteValue>(data_).value; }
  float single() const { return std::get<SingleValue>(data_).value; }
  CurrencyValue currency() const { return std::get<CurrencyValue>(data_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, MissingArgument, TruthValue, std::int16_t, std::int32_t, double, std::string, ObjectRef,
               NullValue, DateValue, ArrayRef, ByteValue, SingleValue, CurrencyValue>
      data_;
};

// Conversions applied to arguments before a member runs. Each raises the
// automation error page authors know (Type mismatch, Overflow, Object required,
// Invalid use of Null).
std::int16_t toInt16(const Value& value);
std::int32_t toInt32(const Value& value);
double toDouble(const Value& value);
std::uint8_t toByte(const Value& value);
float toSingle(const Value& value);
CurrencyValue toCurrency(const Value& value);
std::string toText(const Value& value);
// The same; a text value hands over its string instead of copying it.
std::string toText(Value&& value);
TruthValue toTruth(const Value& value);
// A text that names a truth value: "True" or "False", bare or between # ("#TRUE#"), in any case, blanks around.
std::optional<TruthValue> truthWord(std::string_view text);
// An object reference; Nothing is allowed. Anything else: Object required.
ObjectRef toObjectRef(const Value& value);
// As toObjectRef, but Nothing is refused too.
ObjectRef toObject(const Value& value);

}  // namespace tavrin::platform
