/*
 * Packs plain C++ arguments into platform values and passes them to the object's invoke. The put
 * and call helpers differ only in the kind they fix; invokeAs takes the kind from the caller.
 */
#pragma once
// Calling members by name the way a page does.

#include <string_view>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::component::testing {

template <class... Values>
platform::Value invokeAs(platform::Object& object, std::string_view name, unsigned kinds, Values&&... values) {
  // The braces convert the arguments from left to right; without arguments the list is empty.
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

}  // namespace tavrin::component::testing
