#pragma once
// Cutting text into pieces at a separator: lines at CR LF, fields at the separator.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavrin::menudata {

// One split yields at most this many pieces; one more raises Overflow.
inline constexpr std::size_t kMaxSplitPieces = 32767;

// Returns the text before the first `separator` (exact comparison) and shortens
// `text` to what follows it; without one, returns all of `text` and empties it.
std::string_view cutToken(std::string_view& text, std::string_view separator);

// The pieces of `text` in order, always at least one; a separator at the very
// end adds no empty piece. The pieces point into `text`.
std::vector<std::string_view> splitText(std::string_view text, std::string_view separator);

}  // namespace tavrin::menudata
