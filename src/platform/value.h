#pragma once
// Automation values: what crosses every named-member call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tavrin::platform {

class Object;
// A reference to an automation object; empty means Nothing.
using ObjectRef = std::shared_ptr<Object>;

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

enum class ValueType { Empty, Missing, Truth, Int16, Int32, Double, Text, Object };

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
  Value(bool) = delete;  // use kTrue / kFalse: the 16-bit kind is explicit

  ValueType type() const { return static_cast<ValueType>(data_.index()); }
  bool isEmpty() const { return type() == ValueType::Empty; }
  bool isMissing() const { return type() == ValueType::Missing; }

  // Direct access; each throws std::bad_variant_access on the wrong kind.
  TruthValue truth() const { return std::get<TruthValue>(data_); }
  std::int16_t int16() const { return std::get<std::int16_t>(data_); }
  std::int32_t int32() const { return std::get<std::int32_t>(data_); }
  double number() const { return std::get<double>(data_); }
  const std::string& text() const { return std::get<std::string>(data_); }
  const ObjectRef& object() const { return std::get<ObjectRef>(data_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, MissingArgument, TruthValue, std::int16_t, std::int32_t, double, std::string, ObjectRef>
      data_;
};

// Conversions applied to arguments before a member runs. Each raises the
// automation error page authors know (Type mismatch, Overflow, Object required).
std::int16_t toInt16(const Value& value);
std::int32_t toInt32(const Value& value);
double toDouble(const Value& value);
std::string toText(const Value& value);
TruthValue toTruth(const Value& value);
// An object reference; Nothing is allowed. Anything else: Object required.
ObjectRef toObjectRef(const Value& value);
// As toObjectRef, but Nothing is refused too.
ObjectRef toObject(const Value& value);

}  // namespace tavrin::platform
