#pragma once
// Cutting text into pieces at a separator: lines at CR LF, fields at the separator.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"

namespace tavrin::menudata {

// One split yields at most this many pieces; one more raises Overflow.
inline constexpr std::size_t kMaxSplitPieces = 32767;

// Returns the text before the first `separator` (exact comparison) and shortens
// `text` to what follows it; without one, returns all of `text` and empties it.
std::string_view cutToken(std::string_view& text, std::string_view separator);

// Calls take(piece) for each piece of `text` in order, always at least once; a
// separator at the very end adds no empty piece. The pieces point into `text`.
// Raises Overflow instead of taking a piece past kMaxSplitPieces.
template <class Take>
void forEachPiece(std::string_view text, std::string_view separator, Take&& take) {
  std::size_t count = 0;
  do {
    if (count == kMaxSplitPieces) platform::raiseOverflow();
    ++count;
    take(cutToken(text, separator));
  } while (!text.empty());
}

// The pieces of forEachPiece, collected.
std::vector<std::string_view> splitText(std::string_view text, std::string_view separator);

// How many pieces forEachPiece takes; raises Overflow as it does.
std::size_t countPieces(std::string_view text, std::string_view separator);

}  // namespace tavrin::menudata
