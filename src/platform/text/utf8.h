#pragma once
// UTF-8 sequences: the one decoder of a code point and the one encoder.

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// The byte-order mark some editors put at the start of UTF-8 text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// U+FFFD, written where text cannot be decoded.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the sequence at the front of `text` and drops it; nullopt, with
// `text` untouched, for a malformed, cut-off, overlong or surrogate sequence
// or one above U+10FFFF. `text` must not be empty.
std::optional<char32_t> takeUtf8(std::string_view& text);

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF is written as U+FFFD, so the result is always valid UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace tavrin::platform
