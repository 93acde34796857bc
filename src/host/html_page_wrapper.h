#pragma once
// A complete HTML document around the rendered menu, to open in a browser as it is.

#include <string>
#include <string_view>

namespace tavrin::host {

// `body` inside a page titled `title` whose stylesheet is `jsPath` + "/TavrinPopUp.css",
// beside the client script the menu includes.
std::string wrapInDocument(std::string_view body, std::string_view title, std::string_view jsPath);

}  // namespace tavrin::host
