#include "menudata/menu_path.h"

#include "platform/object.h"

namespace tavrin::menudata {

std::string resolveMenuPath(const platform::ObjectRef& server, std::string_view path) {
  std::string location;
  if (path.find('/') != std::string_view::npos) {
    location = platform::toText(platform::callMethod(server, "mapPath", path));
  }
  if (path.find('\\') != std::string_view::npos) location = path;
  return location;
}

bool isBareName(std::string_view path) { return path.find_first_of("/\\") == std::string_view::npos; }

}  // namespace tavrin::menudata
