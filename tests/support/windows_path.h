#pragma once
// A path as a page written for Windows spells it: "\" between folders.

#include <algorithm>
#include <string>

namespace tavrin::test_support {

inline std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace tavrin::test_support
