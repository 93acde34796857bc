#pragma once
// The part of `render --help` that lists the component's properties.

#include <string>

namespace tavrin::host {

// Every write-only property with its kind and default, as the type library of
// the component library `library` (empty: the installed one) describes them.
std::string propertyHelp(const std::string& library);

}  // namespace tavrin::host
