#pragma once
// The component's write-only properties, as the type library of the loaded
// component describes them.

#include <string_view>
#include <vector>

#include "platform/automation/type_info.h"

namespace tavrin::host {

// In interface order; empty when the component is not registered.
std::vector<const platform::MemberDesc*> componentProperties();

// The property of that name in any letter case, as pages reach it; nullptr when there is none.
const platform::MemberDesc* findProperty(std::string_view name);

// The kind of value a property takes ("text", "16-bit integer", "truth value"...),
// the first part of its help line.
std::string_view propertyType(const platform::MemberDesc& property);

}  // namespace tavrin::host
