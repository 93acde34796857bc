#pragma once
// The popup arrays: one client-script array statement per folder, depth first.

#include <string_view>

#include "menudata/tag_names.h"
#include "output/page_writer.h"
#include "platform/automation/value.h"

namespace tavrin::output {

// writeMenuArrays: writes `name`.arMenu<suffix> for every folder of the
// document. Any failure on the way is reported as error 3; statements written
// before it stay in the page.
void writeMenuArrays(const PageWriter& page, std::string_view menuName, const menudata::TagNames& tags,
                     const platform::ObjectRef& document);

}  // namespace tavrin::output
