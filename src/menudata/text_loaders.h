#pragma once
// Loading the menu document from the line-oriented text format.

#include <string_view>

#include "menudata/menu_data.h"
#include "menudata/tag_names.h"
#include "platform/automation/value.h"

namespace tavrin::menudata {

// loadDataFromTextFile; `separator` may be a left-out argument.
void loadTextFile(MenuData& data, const TagNames& tags, const platform::ObjectRef& server, std::string_view path,
                  const platform::Value& separator);
// loadDataFromTextString; `separator` may be a left-out argument.
void loadTextString(MenuData& data, const TagNames& tags, std::string_view text, const platform::Value& separator);

}  // namespace tavrin::menudata
