#pragma once
// The rules for XML names, which elements created by page code must follow.

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform::xml {

// Why `name` (UTF-8) is not a valid XML name, or nullopt when it is one.
std::optional<std::string> nameRefusal(std::string_view name);

}  // namespace tavrin::platform::xml
