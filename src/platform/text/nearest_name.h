#pragma once
// The known name closest to a mistyped one, for "did you mean" hints.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

// The candidate with the fewest single-character edits from `given`, when that
// is few enough to be a slip (at most a third of its length, and at least 2).
std::optional<std::string> nearestName(std::string_view given, const std::vector<std::string>& candidates);

}  // namespace tavrin::platform
