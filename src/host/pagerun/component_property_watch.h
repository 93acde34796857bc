#pragma once
// The component's properties as a page sets them: the warning for a value the
// menu does not know (a MenuDirection other than HORIZONTAL or VERTICAL) and,
// for a value of the wrong type, the property and the type it takes, as
// `render --set` gives them.

#include "host/script/property_watch.h"

namespace tavrin::host {

class ComponentPropertyWatch final : public PropertyWatch {
 public:
  void taken(const platform::Object& object, std::string_view name, const platform::Value& value) const override;
  void refused(const platform::Object& object, std::string_view name, const platform::Value& value,
               const platform::AutomationError& error) const override;
};

}  // namespace tavrin::host
