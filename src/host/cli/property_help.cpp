/*
 * Builds the property list that closes the render help: one line per property from the loaded
 * component library, with a second line where there are meaningful values to show. A library that
 * does not load yields a single line with the reason, so the rest of the help can still be shown.
 */
#include "host/cli/property_help.h"

#include "host/pagerun/component_loader.h"
#include "host/pagerun/component_properties.h"
#include "host/pagerun/property_values.h"

namespace tavrin::host {

std::string propertyHelp(const std::string& library) {
  const ComponentLoad component = loadComponentLibrary(library);
  if (!component) {
    return "properties: not listed, since " + unavailableComponent(component) + "\n";
  }
  constexpr std::size_t kNameColumn = 29;
  std::string help = "properties (--set NAME=VALUE, any letter case):\n";
  for (const platform::MemberDesc* property : componentProperties()) {
    std::string line = "  " + std::string(property->name);
    // Pads to column 29; a line of 28 characters or more gets exactly one space.
    line.resize(std::max(line.size() + 1, kNameColumn), ' ');
    help += line.append(property->help) + "\n";
    if (const std::string_view values = meaningfulValues(*property); !values.empty()) {
      std::string valuesLine(kNameColumn, ' ');
      help += valuesLine.append(values) + "\n";
    }
  }
  return help;
}

}  // namespace tavrin::host
