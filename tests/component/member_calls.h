#pragma once
// Calling members by name the way a page does, and catching what they raise.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/object.h"
#include "support/raised_error.h"

namespace tavrin::component::testing {

template <class... Values>
platform::Value invokeAs(platform::Object& object, std::string_view name, unsigned kinds, Values&&... values) {
  std::vector<platform::Value> args{platform::Value(std::forward<Values>(values))...};
  return object.invoke(name, kinds, args);
}

template <class... Values>
platform::Value put(platform::Object& object, std::string_view name, Values&&... values) {
  return invokeAs(object, name, platform::kPut, std::forward<Values>(values)...);
}

template <class... Values>
platform::Value call(platform::Object& object, std::string_view name, Values&&... values) {
  return invokeAs(object, name, platform::kCall, std::forward<Values>(values)...);
}

// The number of the automation error `action` raises, or 0 when it raises none.
template <class Action>
std::uint32_t errorOf(Action&& action) {
  return test_support::errorNumberOf(action);
}

}  // namespace tavrin::component::testing
