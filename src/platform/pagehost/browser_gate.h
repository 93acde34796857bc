#pragma once
// The browser gate of the menu component: menus are written only for Internet
// Explorer on Windows. Shared with the server, whose answer cache keys on the verdict.

#include <string_view>

namespace tavrin::platform {

// True when `userAgent` holds "Win" and "MSIE" (case counts).
inline bool userAgentPassesGate(std::string_view userAgent) {
  return userAgent.find("Win") != std::string_view::npos && userAgent.find("MSIE") != std::string_view::npos;
}

}  // namespace tavrin::platform
