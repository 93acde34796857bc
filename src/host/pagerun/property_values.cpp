/*
 * Supplies the help text and the warnings for property values that matter beyond their type. A
 * direction outside the list is only warned about here, not refused.
 */
#include "host/pagerun/property_values.h"

#include "host/pagerun/component_properties.h"

namespace tavrin::host {
namespace {

// The client menu compares the direction exactly; anything else lays the menu out neither way.
constexpr std::string_view kDirections[] = {"HORIZONTAL", "VERTICAL"};

bool isDirection(const platform::MemberDesc& property) { return property.name == "MenuDirection"; }

}  // namespace

std::string_view meaningfulValues(const platform::MemberDesc& property) {
  // Worded apart from kDirections, so a change to that list has to be made here as well.
  if (isDirection(property)) return "HORIZONTAL or VERTICAL (exactly so)";
  if (propertyType(property) == "truth value") return "true or false, or a number (0 is false)";
  return {};
}

std::optional<std::string> unknownValueWarning(const platform::MemberDesc& property, std::string_view value) {
  if (!isDirection(property)) return std::nullopt;
  for (const std::string_view direction : kDirections) {
    // The comparison keeps letter case, so "vertical" matches neither entry and gets the warning.
    if (value == direction) return std::nullopt;
  }
  return std::string(property.name) + " is HORIZONTAL or VERTICAL for the menu; \"" + std::string(value) +
         "\" is passed on as it stands";
}

}  // namespace tavrin::host
