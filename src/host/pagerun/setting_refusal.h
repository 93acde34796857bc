#pragma once
// What a --set that the component refused tells the user: the property, the
// value and the type it wants, or the nearest property name.

#include <optional>
#include <string>

#include "host/pagerun/render_arguments.h"
#include "platform/automation/error.h"

namespace tavrin::host {

// The usage message for a setting refused for its name or for a value that
// does not convert to the property's type; nothing for any other failure.
std::optional<std::string> settingRefusal(const PropertySetting& setting, const platform::AutomationError& error);

}  // namespace tavrin::host
