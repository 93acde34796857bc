#pragma once
// The script language's operators over automation values, with its coercions:
// "1" + 2 is 3, "a" & 1 is "a1", Null spreads, integers widen instead of overflowing.

#include "host/script/syntax.h"
#include "platform/automation/value.h"

namespace tavrin::host {

// Which operands were written as literals: comparing text with a number
// converts the other side to the literal's kind, as the language does.
struct LiteralSides {
  bool left = false;
  bool right = false;
};

// Applies a binary operator. Faults raise the language's errors (Type mismatch,
// Division by zero, Overflow, Object required).
platform::Value applyBinary(Operator op, const platform::Value& left, const platform::Value& right,
                            LiteralSides literals = {});

// "left & right", taking over the left side's text.
platform::Value concatenate(platform::Value left, const platform::Value& right);

// Negate or Not.
platform::Value applyUnary(Operator op, const platform::Value& operand);

// The truth of a condition; Null counts as false.
bool isTrue(const platform::Value& condition);

}  // namespace tavrin::host
