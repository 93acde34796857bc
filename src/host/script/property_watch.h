#pragma once
// What a host knows of the properties a page sets, beyond the objects' member
// tables: a value a property takes but its object will not understand, and what
// a refused value lacks. The watch adds page diagnostics; it never changes what
// the page sees.

#include <string_view>

#include "platform/automation/error.h"
#include "platform/automation/object.h"

namespace tavrin::host {

class PropertyWatch {
 public:
  virtual ~PropertyWatch() = default;
  // After `object.name = value` took the value.
  virtual void taken(const platform::Object& object, std::string_view name, const platform::Value& value) const = 0;
  // After it raised `error`, which goes on to the page as it is.
  virtual void refused(const platform::Object& object, std::string_view name, const platform::Value& value,
                       const platform::AutomationError& error) const = 0;
};

}  // namespace tavrin::host
