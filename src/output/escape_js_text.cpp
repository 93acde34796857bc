#include "output/escape_js_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavrin::output {
namespace {

// Bytes that may need an escape; '<' and 0xE2 only in some contexts.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  for (char c : {'\'', '"', '\\', '\r', '\n', '\0', '<', '\xE2'}) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

// Returns the escape for the special sequence at the start of `rest` and how
// many bytes it replaces, or an empty escape when the byte is fine as it is.
std::string_view escapeAt(std::string_view rest, std::size_t& consumed) {
  consumed = 1;
  switch (rest[0]) {
    case '\'': return "\\'";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '\0': return "\\u0000";
    case '<':
      if (rest.starts_with("</")) return "<\\";
      if (rest.starts_with("<!--")) return "<\\";
      return {};
    default:  // 0xE2: the lead byte of U+2028 and U+2029 in UTF-8
      consumed = 3;
      if (rest.starts_with("\xE2\x80\xA8")) return "\\u2028";
      if (rest.starts_with("\xE2\x80\xA9")) return "\\u2029";
      consumed = 1;
      return {};
  }
}

}  // namespace

char* writeEscapedBytes(char* out, const char* next, const char* end) {
  while (next != end) {
    std::size_t consumed = 1;
    const std::string_view escape =
        kSpecialBytes[static_cast<unsigned char>(*next)]
            ? escapeAt(std::string_view(next, static_cast<std::size_t>(end - next)), consumed)
            : std::string_view();
    if (escape.empty()) {
      *out++ = *next++;
      continue;
    }
    out = std::copy(escape.begin(), escape.end(), out);
    next += consumed;
  }
  return out;
}

void appendEscapedJsText(std::string& out, std::string_view text) {
  // One escaping for every writer: room for the worst case, then cut to what was written.
  const std::size_t start = out.size();
  out.resize(start + text.size() * kMostEscapedBytesPerByte);
  out.resize(static_cast<std::size_t>(writeEscapedJsText(out.data() + start, text) - out.data()));
}

std::string escapeJsText(std::string_view text) {
  std::string escaped;
  appendEscapedJsText(escaped, text);
  return escaped;
}

}  // namespace tavrin::output
