#pragma once
// The component's menu data state: the held document and the text source.

#include <string>

#include "platform/value.h"

namespace tavrin::menudata {

struct MenuData {
  platform::ObjectRef document;  // m_XMLDocument: none until the first load
  std::string textFilePath;      // m_TextFilePath
  std::string textString;        // m_TextString
  std::string separator = ";";   // m_Separator: never empty
};

}  // namespace tavrin::menudata
