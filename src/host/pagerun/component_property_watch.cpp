#include "host/pagerun/component_property_watch.h"

#include <optional>
#include <string>
#include <vector>

#include "host/pagerun/component_loader.h"
#include "host/pagerun/component_properties.h"
#include "host/pagerun/property_values.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/text/ascii_case.h"
#include "platform/classes/class_registry.h"

namespace tavrin::host {
namespace {

// Every instance of the component shares one member table, which tells its objects from any other.
const platform::DispatchTable* componentMembers() {
  static const platform::DispatchTable* const members = []() -> const platform::DispatchTable* {
    try {
      return &platform::createObject(kComponentProgId)->members();
    } catch (const platform::AutomationError&) {
      return nullptr;  // not loaded: no page has one
    }
  }();
  return members;
}

const platform::MemberDesc* componentProperty(const platform::Object& object, std::string_view name) {
  const platform::DispatchTable* members = componentMembers();
  if (members == nullptr || &object.members() != members) return nullptr;
  // Read from the type library once: the component, loaded by now, stays for the life of the process.
  static const std::vector<const platform::MemberDesc*> properties = componentProperties();
  for (const platform::MemberDesc* property : properties) {
    if (platform::equalsIgnoringCase(property->name, name)) return property;
  }
  return nullptr;
}

// The value as a message quotes it.
std::string described(const platform::Value& value) {
  switch (value.type()) {
    case platform::ValueType::Text: return platform::quotedExcerpt(value.text());
    case platform::ValueType::Object: return "an object";
    case platform::ValueType::Array: return "an array";
    case platform::ValueType::Null: return "Null";
    case platform::ValueType::Empty: return "Empty";
    case platform::ValueType::Missing: return "a left-out value";
    default: return platform::toText(value);
  }
}

}  // namespace

void ComponentPropertyWatch::taken(const platform::Object& object, std::string_view name,
                                   const platform::Value& value) const {
  if (value.type() != platform::ValueType::Text) return;  // only text can name an unknown choice
  const platform::MemberDesc* property = componentProperty(object, name);
  if (property == nullptr) return;
  if (const std::optional<std::string> warning = unknownValueWarning(*property, value.text())) {
    platform::addPageWarning(*warning);
  }
}

void ComponentPropertyWatch::refused(const platform::Object& object, std::string_view name,
                                     const platform::Value& value, const platform::AutomationError& error) const {
  if (error.number() != platform::errnum::kTypeMismatch && error.number() != platform::errnum::kOverflow) return;
  const platform::MemberDesc* property = componentProperty(object, name);
  if (property == nullptr) return;
  platform::addPageDetail(std::string(property->name) + " takes a " + std::string(propertyType(*property)) +
                          ", which " + described(value) + " is not");
}

}  // namespace tavrin::host
