/*
 * Turns the path a page gives into the location a loader opens, judged by the slashes it holds; a
 * path with neither kind yields an empty location and a page detail.
 */
#include "menudata/menu_path.h"

#include "platform/automation/object.h"
#include "platform/automation/page_diagnostics.h"

namespace tavrin::menudata {

std::string resolveMenuPath(const platform::ObjectRef& server, std::string_view path) {
  std::string location;
  if (path.find('/') != std::string_view::npos) {
    location = platform::toText(platform::callMethod(server, "mapPath", path));
  }
  if (path.find('\\') != std::string_view::npos) location = path;
  // The location is still empty here; loadXmlFile passes it on to Load, while loadTextFile refuses
  // bare names before it calls this.
  if (isBareName(path)) reportBareName(path);
  return location;
}

bool isBareName(std::string_view path) { return path.find_first_of("/\\") == std::string_view::npos; }

void reportBareName(std::string_view path) {
  platform::addPageDetail("The path " + platform::quotedExcerpt(path) +
                          " holds neither \"/\" nor \"\\\", so it names no file; " +
                          platform::quotedExcerpt("./" + std::string(path)) + " names it beside the page");
}

}  // namespace tavrin::menudata
