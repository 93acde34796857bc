/*
 * Turns the error of a refused --set into a usage message. The name is judged first, against the
 * component's property list, and only a known property goes on to the test of its value. Errors of
 * other kinds yield nothing and are left to the caller.
 */
#include "host/pagerun/setting_refusal.h"

#include <vector>

#include "host/pagerun/component_properties.h"
#include "platform/text/ascii_case.h"
#include "platform/text/nearest_name.h"

namespace tavrin::host {
namespace {

std::string unknownProperty(const PropertySetting& setting) {
  std::string message = "the component has no property " + setting.name;
  // Names match in any letter case, so the nearest is looked for in lower case.
  std::vector<std::string> names;
  // The candidates lose their own spelling here, so the match is looked up again through
  // findProperty to show the name as the component declares it.
  for (const platform::MemberDesc* property : componentProperties()) {
    names.push_back(platform::lowerAscii(property->name));
  }
  if (const std::optional<std::string> nearest = platform::nearestName(platform::lowerAscii(setting.name), names)) {
    message += "; did you mean " + std::string(findProperty(*nearest)->name) + "?";
  }
  return message;
}

}  // namespace

std::optional<std::string> settingRefusal(const PropertySetting& setting, const platform::AutomationError& error) {
  const std::string prefix = "--set " + setting.name + "=" + setting.value + ": ";
  const platform::MemberDesc* property = findProperty(setting.name);
  // This test has to come first: the type message below reads the property, which is null for an
  // unknown name.
  if (property == nullptr || error.number() == platform::errnum::kNotSupported) {
    return prefix + unknownProperty(setting);
  }
  // Overflow counts as a type failure too, since the value lies outside the range that the type
  // can hold.
  if (error.number() == platform::errnum::kTypeMismatch || error.number() == platform::errnum::kOverflow) {
    return prefix + std::string(property->name) + " takes a " + std::string(propertyType(*property)) + ", which \"" +
           setting.value + "\" is not";
  }
  return std::nullopt;
}

}  // namespace tavrin::host
