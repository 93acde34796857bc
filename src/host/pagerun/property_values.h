#pragma once
// The values of a property that mean something beyond its type: the directions
// the client menu knows, and the two truth values.

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/type_info.h"

namespace tavrin::host {

// For the help line of `property`: the values that mean something, or empty
// when any value of its type does.
std::string_view meaningfulValues(const platform::MemberDesc& property);

// A warning for a value that the property takes but the menu does not know
// (a MenuDirection other than HORIZONTAL or VERTICAL); nothing for any other.
std::optional<std::string> unknownValueWarning(const platform::MemberDesc& property, std::string_view value);

}  // namespace tavrin::host
