/*
 * Picks the session identifier out of a request's Cookie headers and builds the Set-Cookie values
 * that set or expire that cookie.
 */
#include "host/serve/session_cookie.h"

#include "platform/pagehost/random_id.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

// Shared by both Set-Cookie values, since a browser drops a stored cookie only when the expiring
// one has the same name and path.
std::string attributes(bool https) {
  return std::string("; Path=/; HttpOnly; SameSite=Lax") + (https ? "; Secure" : "");
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> sessionCookieOf(const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    if (!platform::equalsIgnoringCase(name, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      const std::string_view piece = trimmed(rest.substr(0, end));
      // After the last piece `end` is npos, and `end + 1` would wrap to 0 and yield the same piece
      // forever.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const std::size_t equals = piece.find('=');
      if (equals == std::string_view::npos || trimmed(piece.substr(0, equals)) != kSessionCookie) continue;
      const std::string_view id = trimmed(piece.substr(equals + 1));
      // A value that fails the check does not end the search: a later cookie of this name, even in
      // another header, can still match.
      if (platform::isRandomId128(id)) return std::string(id);
    }
  }
  return std::nullopt;
}

std::string sessionCookieHeader(std::string_view id, bool https) {
  return std::string(kSessionCookie) + "=" + std::string(id) + attributes(https);
}

std::string expiredSessionCookieHeader(bool https) {
  return std::string(kSessionCookie) + "=; Max-Age=0" + attributes(https);
}

}  // namespace tavrin::host::serve
