#pragma once
// The cookie that names a visitor's session.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::host::serve {

inline constexpr std::string_view kSessionCookie = "tavrin_session";

// The session identifier the request's Cookie headers name, if one has the
// form of one this server makes; anything else is no identifier at all.
std::optional<std::string> sessionCookieOf(const std::vector<std::pair<std::string, std::string>>& headers);

// Set-Cookie for the session `id`: the whole site, out of the page script's
// reach, not sent along with requests from other sites, and over HTTPS only
// when the visitor came over HTTPS.
std::string sessionCookieHeader(std::string_view id, bool https);

// Set-Cookie that makes the browser forget the session cookie (after Abandon).
std::string expiredSessionCookieHeader(bool https);

}  // namespace tavrin::host::serve
