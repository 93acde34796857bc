#pragma once
// The nine settings that name the elements of a menu document.

#include <string>

namespace tavrin::menudata {

struct TagNames {
  std::string href = "HREF";
  std::string item = "ITEM";
  std::string root = "TREE";
  std::string target = "TARGET";
  std::string title = "TITLE";
  std::string img = "IMG";
  std::string style = "STYLE";
  std::string comment = "COMMENT";
  std::string userData = "USERDATA";
};

}  // namespace tavrin::menudata
