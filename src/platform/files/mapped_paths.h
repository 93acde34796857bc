#pragma once
// Virtual paths mapped once: pages map the same few paths (their menu, their
// includes) at every request, and a mapping depends only on its arguments.

#include <string>
#include <string_view>

namespace tavrin::platform {

// mapVirtualPath, from a bounded cache shared by every thread; a path that
// climbs above the root raises its error each time and is not kept.
std::string mapVirtualPathOnce(std::string_view documentRoot, std::string_view pageVirtualPath,
                               std::string_view virtualPath);

}  // namespace tavrin::platform
