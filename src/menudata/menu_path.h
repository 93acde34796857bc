#pragma once
// Where a menu file loader looks for its file.

#include <string>
#include <string_view>

#include "platform/automation/value.h"

namespace tavrin::menudata {

// A path holding "/" is mapped by the page's server; one holding "\" is a
// physical path and is taken as it stands, even after it was mapped. A bare
// name gives the empty location (see reportBareName).
std::string resolveMenuPath(const platform::ObjectRef& server, std::string_view path);

// Neither "/" nor "\": a name that no loader can place.
bool isBareName(std::string_view path);

// Tells the page's host why a bare name loads nothing and what would name the file.
void reportBareName(std::string_view path);

}  // namespace tavrin::menudata
