/*
 * Evaluates the script's unary and binary operators on values whose types are known only at run
 * time. applyBinary sends concatenation, Is, comparisons and logical operators to their own
 * functions, and lets a Null operand settle the rest before it tries the text cases of Add and
 * then arithmetic. Arithmetic is computed in double, and widthOf and integerResult pick the type
 * of the result. Comparisons reduce to a sign from compare, which the operator turns into a truth
 * value. Nothing is kept between calls, and faults leave as thrown errors.
 */
#include "host/script/operators.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/automation/error.h"

namespace tavrin::host {
namespace {

using platform::DateValue;
using platform::NullValue;
using platform::TruthValue;
using platform::Value;
using platform::ValueType;

[[noreturn]] void raiseDivisionByZero() {
  throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kDivisionByZero, "Division by zero");
}

// The numeric width of an operand: 16-bit integers (also truth values and Empty), 32-bit, double.
enum class Width { Int16, Int32, Double };

bool isNumeric(ValueType type) {
  switch (type) {
    case ValueType::Empty:
    case ValueType::Truth:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Double:
    case ValueType::Date:
    case ValueType::Byte:
    case ValueType::Single:
    case ValueType::Currency: return true;
    default: return false;
  }
}

// The enumerators run from narrow to wide, so callers take std::max of two widths to get the
// operation's width. Types not listed, Null among them, raise a type mismatch, so Null has to be
// dealt with before the call.
Width widthOf(const Value& value) {
  switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Truth:
    case ValueType::Int16:
    case ValueType::Byte: return Width::Int16;
    case ValueType::Int32: return Width::Int32;
    case ValueType::Double:
    case ValueType::Date:
    case ValueType::Single:
    case ValueType::Currency:
    case ValueType::Text: return Width::Double;  // text takes part in arithmetic as a double
    default: break;
  }
  platform::raiseTypeMismatch();
}

// An integer result in the narrowest width at least `width` that holds it.
Value integerResult(double value, Width width) {
  // With Int16 operands 30000 + 10000 gives 40000, past 32767, so the result is an Int32;
  // 2000000000 + 2000000000 in Int32 becomes a Double. An Int32 operand keeps even a small result
  // at Int32.
  if (width == Width::Int16 && value >= std::numeric_limits<std::int16_t>::min() &&
      value <= std::numeric_limits<std::int16_t>::max()) {
    return Value(static_cast<std::int16_t>(value));
  }
  if (width != Width::Double && value >= std::numeric_limits<std::int32_t>::min() &&
      value <= std::numeric_limits<std::int32_t>::max()) {
    return Value(static_cast<std::int32_t>(value));
  }
  return Value(value);
}

Value arithmetic(Operator op, const Value& left, const Value& right) {
  const Width width = std::max(widthOf(left), widthOf(right));
  const double a = platform::toDouble(left);
  const double b = platform::toDouble(right);
  const bool dated = left.type() == ValueType::Date || right.type() == ValueType::Date;
  double result = 0.0;
  switch (op) {
    case Operator::Add: result = a + b; break;
    case Operator::Subtract: result = a - b; break;
    case Operator::Multiply: result = a * b; break;
    case Operator::Divide:
      // Tested before dividing, so 0 / 0 is a division by zero and not an overflow. The quotient
      // is a Double even for whole operands: 6 / 2 is 3 as a Double.
      if (b == 0.0) raiseDivisionByZero();
      if (!std::isfinite(a / b)) platform::raiseOverflow();
      return Value(a / b);
    case Operator::Power: {
      const double power = std::pow(a, b);
      if (!std::isfinite(power)) platform::raiseOverflow();
      return Value(power);
    }
    default: break;
  }
  if (!std::isfinite(result)) platform::raiseOverflow();
  // A date plus a number stays a date; Multiply drops the date type and gives a Double.
  if (dated && (op == Operator::Add || op == Operator::Subtract)) return Value(DateValue{result});
  return width == Width::Double ? Value(result) : integerResult(result, width);
}

// \ and Mod: both sides rounded to 32-bit integers first.
Value integerArithmetic(Operator op, const Value& left, const Value& right) {
  const Width width = std::max(widthOf(left), widthOf(right)) == Width::Int16 ? Width::Int16 : Width::Int32;
  const std::int64_t a = platform::toInt32(left);
  const std::int64_t b = platform::toInt32(right);
  if (b == 0) raiseDivisionByZero();
  return integerResult(static_cast<double>(op == Operator::IntegerDivide ? a / b : a % b), width);
}

}  // namespace

// The result is Null only when both sides are Null; a single Null counts as empty text, so Null &
// "a" is "a".
Value concatenate(Value left, const Value& right) {
  if (left.isNull() && right.isNull()) return Value(NullValue{});
  // The left side's text is taken over, not copied: a chain "a & b & c" grows one string.
  std::string text = left.type() == ValueType::Text ? std::move(left).takeText()
                     : left.isNull()                ? std::string()
                                                    : platform::toText(left);
  if (right.type() == ValueType::Text) {
    text += right.text();
  } else if (!right.isNull()) {
    text += platform::toText(right);
  }
  return Value(std::move(text));
}

namespace {

// Sign of the comparison of two non-Null values: -1, 0 or 1.
int compare(const Value& left, const Value& right, LiteralSides literals) {
  const bool leftText = left.type() == ValueType::Text;
  const bool rightText = right.type() == ValueType::Text;
  const auto compareText = [](const std::string& a, const std::string& b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  };
  const auto compareNumbers = [](double a, double b) { return a < b ? -1 : a > b ? 1 : 0; };
  if (leftText && rightText) return compareText(left.text(), right.text());
  if (leftText || rightText) {
    const Value& text = leftText ? left : right;
    const Value& other = leftText ? right : left;
    const bool otherLiteral = leftText ? literals.right : literals.left;
    const bool textLiteral = leftText ? literals.left : literals.right;
    const int sign = leftText ? 1 : -1;  // the order seen from the text side, turned to left-right
    // Must precede the number cases: Empty passes isNumeric, and could otherwise rank below every
    // text instead of equalling "".
    if (other.isEmpty()) return sign * compareText(text.text(), "");
    if (!isNumeric(other.type())) platform::raiseTypeMismatch();
    if (otherLiteral) return sign * compareNumbers(platform::toDouble(text), platform::toDouble(other));
    if (textLiteral) return sign * compareText(text.text(), platform::toText(other));
    return sign;  // a number is less than a text
  }
  if (!isNumeric(left.type()) || !isNumeric(right.type())) platform::raiseTypeMismatch();
  const double a = platform::toDouble(left);
  const double b = platform::toDouble(right);
  // A Single meets a Double at the Single's precision (CSng(0.1) = 0.1); a Double beyond the Single's
  // range cannot be rounded to one, and differs from every Single anyway.
  const bool singleAndDouble = (left.type() == ValueType::Single && right.type() == ValueType::Double) ||
                               (left.type() == ValueType::Double && right.type() == ValueType::Single);
  constexpr double kSingleMax = std::numeric_limits<float>::max();
  // Widened to double, the Single 0.1 is about 0.10000000149, so without narrowing both sides it
  // would not equal the Double 0.1.
  if (singleAndDouble && std::fabs(a) <= kSingleMax && std::fabs(b) <= kSingleMax) {
    return compareNumbers(static_cast<float>(a), static_cast<float>(b));
  }
  return compareNumbers(a, b);
}

Value truthOf(bool condition) { return Value(condition ? platform::kTrue : platform::kFalse); }

Value comparison(Operator op, const Value& left, const Value& right, LiteralSides literals) {
  if (left.isNull() || right.isNull()) return Value(NullValue{});
  const int order = compare(left, right, literals);
  switch (op) {
    case Operator::Equal: return truthOf(order == 0);
    case Operator::NotEqual: return truthOf(order != 0);
    case Operator::Less: return truthOf(order < 0);
    case Operator::Greater: return truthOf(order > 0);
    case Operator::LessEqual: return truthOf(order <= 0);
    case Operator::GreaterEqual: return truthOf(order >= 0);
    default: break;
  }
  return truthOf(false);  // unreachable: only comparisons come here
}

std::int32_t logicalOperand(const Value& value) {
  if (value.type() == ValueType::Truth) return value.truth().raw;
  if (value.type() == ValueType::Text) {
    if (const std::optional<platform::TruthValue> word = platform::truthWord(value.text())) return word->raw;
  }
  return platform::toInt32(value);
}

Value logical(Operator op, const Value& left, const Value& right) {
  // Null is "unknown": it decides nothing unless the other side settles the result.
  if (left.isNull() || right.isNull()) {
    const Value& known = left.isNull() ? right : left;
    if (!known.isNull()) {
      const std::int32_t bits = logicalOperand(known);
      if (op == Operator::And && bits == 0) return known.type() == ValueType::Truth ? truthOf(false) : known;
      if (op == Operator::Or && bits == -1) return known;
      // a Imp b is (Not a) Or b: a False left side or a True right side settles it.
      if (op == Operator::Imp && right.isNull() && bits == 0) return logical(Operator::Eqv, known, known);
      if (op == Operator::Imp && left.isNull() && bits == -1) return known;
    }
    return Value(NullValue{});
  }
  const std::int32_t a = logicalOperand(left);
  const std::int32_t b = logicalOperand(right);
  std::int32_t bits = 0;
  switch (op) {
    case Operator::And: bits = a & b; break;
    case Operator::Or: bits = a | b; break;
    case Operator::Xor: bits = a ^ b; break;
    case Operator::Eqv: bits = ~(a ^ b); break;
    case Operator::Imp: bits = ~a | b; break;
    default: break;
  }
  if (left.type() == ValueType::Truth && right.type() == ValueType::Truth) {
    return Value(TruthValue{static_cast<std::int16_t>(bits)});
  }
  // Bitwise operators on values that fit 16 bits give one that fits, so the cast loses nothing.
  // Text counts as Double in widthOf and thus gives a 32-bit result.
  const bool narrow = widthOf(left) == Width::Int16 && widthOf(right) == Width::Int16;
  return narrow ? Value(static_cast<std::int16_t>(bits)) : Value(bits);
}

Value identity(const Value& left, const Value& right) {
  return truthOf(platform::toObjectRef(left) == platform::toObjectRef(right));
}

}  // namespace

// The operators in the switch leave before the general Null test because Null need not make their
// result Null: Null & "a" is "a" and Null And 0 is 0.
Value applyBinary(Operator op, const Value& left, const Value& right, LiteralSides literals) {
  switch (op) {
    case Operator::Concatenate: return concatenate(left, right);
    case Operator::Is: return identity(left, right);
    case Operator::Equal:
    case Operator::NotEqual:
    case Operator::Less:
    case Operator::Greater:
    case Operator::LessEqual:
    case Operator::GreaterEqual: return comparison(op, left, right, literals);
    case Operator::And:
    case Operator::Or:
    case Operator::Xor:
    case Operator::Eqv:
    case Operator::Imp: return logical(op, left, right);
    default: break;
  }
  if (left.isNull() || right.isNull()) return Value(NullValue{});
  // "1" + "2" joins to "12", while "1" + 2 goes on to arithmetic and gives 3 as a Double.
  if (op == Operator::Add && left.type() == ValueType::Text && right.type() == ValueType::Text) {
    return Value(left.text() + right.text());
  }
  // Empty + text keeps the text, as two texts would.
  if (op == Operator::Add && (left.isEmpty() || right.isEmpty()) &&
      (left.type() == ValueType::Text || right.type() == ValueType::Text)) {
    return left.isEmpty() ? right : left;
  }
  if (op == Operator::IntegerDivide || op == Operator::Modulo) return integerArithmetic(op, left, right);
  return arithmetic(op, left, right);
}

// Any operator other than Not is treated as negation. Null comes back as Null for both.
Value applyUnary(Operator op, const Value& operand) {
  if (operand.isNull()) return operand;
  if (op == Operator::Not) {
    if (operand.type() == ValueType::Truth) return truthOf(!operand.truth());
    if (operand.type() == ValueType::Text) {
      if (const std::optional<platform::TruthValue> word = platform::truthWord(operand.text())) return truthOf(!*word);
    }
    // Not on a number flips its bits, so Not 5 is -6.
    const std::int32_t bits = ~logicalOperand(operand);
    return widthOf(operand) == Width::Int16 ? Value(static_cast<std::int16_t>(bits)) : Value(bits);
  }
  if (operand.type() == ValueType::Date) return Value(DateValue{-operand.date().serial});
  // -(-32768) is 32768, which no longer fits an Int16 and comes back as an Int32.
  const Width width = widthOf(operand);
  const double value = -platform::toDouble(operand);
  return width == Width::Double ? Value(value) : integerResult(value, width);
}

bool isTrue(const Value& condition) {
  // Needed because comparisons and logical operators can hand back Null: a condition such as x =
  // Null counts as false.
  if (condition.isNull()) return false;
  return static_cast<bool>(platform::toTruth(condition));
}

}  // namespace tavrin::host
