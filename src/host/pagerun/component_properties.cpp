/*
 * Finds the component's registration by its program id and collects the members with a put form
 * from each class in its type library; the lookup by name walks that list anew. The pointers
 * handed out lead into the type library itself, so they are good only while it stays loaded.
 */
#include "host/pagerun/component_properties.h"

#include "host/pagerun/component_loader.h"
#include "platform/classes/class_registry.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {

std::vector<const platform::MemberDesc*> componentProperties() {
  std::vector<const platform::MemberDesc*> properties;
  const auto registration = platform::ClassRegistry::instance().findByProgId(kComponentProgId);
  if (!registration || registration->typeLibrary == nullptr) return properties;
  for (const platform::ClassDesc& description : registration->typeLibrary->classes) {
    for (const platform::MemberDesc& member : description.defaultInterface->members) {
      // A bit test, so a member that has other kinds beside put is listed too.
      if ((member.kinds & platform::kPut) != 0) properties.push_back(&member);
    }
  }
  return properties;
}

const platform::MemberDesc* findProperty(std::string_view name) {
  for (const platform::MemberDesc* property : componentProperties()) {
    if (platform::equalsIgnoringCase(property->name, name)) return property;
  }
  return nullptr;
}

std::string_view propertyType(const platform::MemberDesc& property) {
  // Without a ';' find gives npos and the whole help line comes back; "text; shown first" gives
  // "text".
  return property.help.substr(0, property.help.find(';'));
}

}  // namespace tavrin::host
