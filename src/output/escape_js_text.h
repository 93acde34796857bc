#pragma once
// Quoting of menu texts for client-script string literals.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::output {

// Appends `text` so that a client-script string literal (either quote) holding
// it yields exactly `text`, and so that nothing in it can end or swallow the
// surrounding script block: ' " \ CR LF NUL U+2028 U+2029 are escaped, "</"
// becomes "<\/" and "<!--" becomes "<\!--". Everything else is copied as is.
void appendEscapedJsText(std::string& out, std::string_view text);

// escapeJsText: the same, as a new text.
std::string escapeJsText(std::string_view text);

// No byte of a text grows to more than this many when escaped (NUL: \u0000).
inline constexpr std::size_t kMostEscapedBytesPerByte = 6;

// The same escaping written from `out`, which must have room for
// kMostEscapedBytesPerByte times the text's size; returns the end of what it wrote.
char* writeEscapedJsText(char* out, std::string_view text);

}  // namespace tavrin::output
