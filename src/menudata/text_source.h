#pragma once
// Choosing and reading the source of a text menu load.

#include "menudata/menu_data.h"
#include "menudata/tag_names.h"

namespace tavrin::menudata {

// loadTextData: holds a new document and builds it from the stored file when a
// path is stored (error 2 when no such file exists), else from the stored text.
void loadTextData(MenuData& data, const TagNames& tags);

}  // namespace tavrin::menudata
