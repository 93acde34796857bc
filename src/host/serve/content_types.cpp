/*
 * Picks a static file's Content-Type by matching the text from the last dot of its name against a
 * fixed table, in any letter case, with a generic binary type as the fallback.
 */
#include "host/serve/content_types.h"

#include <array>
#include <utility>

#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {

std::string_view contentTypeFor(std::string_view fileName) {
  // The view returned points into these literals, so it stays valid after the call.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".xml", "application/xml"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
  }};
  const std::size_t dot = fileName.rfind('.');
  // A slash after the last dot puts that dot in a folder's name: "v1.2/readme" has no extension
  // and gets the fallback.
  if (dot != std::string_view::npos && fileName.find('/', dot) == std::string_view::npos) {
    const std::string_view extension = fileName.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (platform::equalsIgnoringCase(extension, known)) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace tavrin::host::serve
