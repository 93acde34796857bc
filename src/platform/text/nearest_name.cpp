/*
 * Compares a name with each candidate by Levenshtein distance and returns the closest one within a
 * limit that grows with the name's length.
 */
#include "platform/text/nearest_name.h"

#include <algorithm>
#include <numeric>

namespace tavrin::platform {
namespace {

// Levenshtein distance, one row at a time.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::size_t> row(to.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t above = row[j];
      // At this point row[j] is still the previous row's value, row[j - 1] is already the new one,
      // and diagonal is the previous row's j - 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

}  // namespace

std::optional<std::string> nearestName(std::string_view given, const std::vector<std::string>& candidates) {
  // A name of 8 characters allows 2 edits, one of 12 allows 4.
  const std::size_t allowed = std::max<std::size_t>(2, given.size() / 3);
  std::optional<std::string> best;
  std::size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = editDistance(given, candidate);
    // Strictly less, so the first of equally close candidates wins.
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tavrin::platform
