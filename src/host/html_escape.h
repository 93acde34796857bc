#pragma once
// Text made safe to stand inside HTML, as element content or an attribute value.

#include <string>
#include <string_view>

namespace tavrin::host {

// "&", "<", ">" and '"' as character references; every other byte as it is.
std::string escapeHtml(std::string_view text);

}  // namespace tavrin::host
