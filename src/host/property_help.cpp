/*
 * Builds the list of settable properties for the help of a command from the component's own type
 * library. A library that does not load gives a line with the reason, so the help can still be
 * shown.
 */
#include "host/property_help.h"

#include <cstdio>

#include "host/component_loader.h"
#include "platform/class_registry.h"

namespace tavrin::host {

std::string propertyHelp(const std::string& library) {
  const ComponentLoad component = loadComponentLibrary(library);
  if (!component) {
    return "properties: not listed, since the component library " + component.library +
           " could not be loaded: " + component.failure + "\n";
  }
  const auto registration = platform::ClassRegistry::instance().findByProgId(kComponentProgId);
  // A component without a registration or type library has nothing to list, and the help goes
  // without this section.
  if (!registration || registration->typeLibrary == nullptr) return {};
  std::string help = "properties (--set NAME=VALUE, any letter case):\n";
  for (const platform::ClassDesc& description : registration->typeLibrary->classes) {
    for (const platform::MemberDesc& member : description.defaultInterface->members) {
      // Members that cannot be assigned are of no use to --set.
      if ((member.kinds & platform::kPut) == 0) continue;
      std::string line = "  " + std::string(member.name);
      // Help texts line up at column 29: "JsPath" with its indent takes 8 characters and gets 21
      // blanks. A name too long for the column still gets one blank.
      line.resize(std::max<std::size_t>(line.size() + 1, 29), ' ');
      help += line.append(member.help) + "\n";
    }
  }
  return help;
}

}  // namespace tavrin::host
