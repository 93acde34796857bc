#pragma once
// The language's named constants (vbCrLf, vbSunday, vbRed, ...), which a page reads as literals.

#include <string_view>

#include "platform/automation/value.h"

namespace tavrin::host {

struct BuiltinConstant {
  std::string_view name;  // lower case
  platform::ValueType type;  // Text, Int16 or Int32
  double number;
  std::string_view text;
};

// The constant of that lower-case name, or null.
const BuiltinConstant* findBuiltinConstant(std::string_view lowerName);

}  // namespace tavrin::host
