#pragma once
// The component's menu data state: the held document and the text source.

#include <string>

#include "platform/automation/value.h"

namespace tavrin::menudata {

struct MenuData {
  platform::ObjectRef document;  // m_XMLDocument: none until the first load
  std::string textFilePath;      // m_TextFilePath
  std::string textString;        // m_TextString
  std::string separator = ";";   // m_Separator: never empty
};

// Every load starts with a new, empty document as the held one, so a failed
// load leaves that document held, never the previous one.
void holdNewDocument(MenuData& data);

}  // namespace tavrin::menudata
