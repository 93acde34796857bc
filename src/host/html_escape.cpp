/*
 * Escapes in a single pass into a new string, so the ampersand that a replacement brings in is not
 * escaped again.
 */
#include "host/html_escape.h"

namespace tavrin::host {

std::string escapeHtml(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      default: result += c;
    }
  }
  return result;
}

}  // namespace tavrin::host
