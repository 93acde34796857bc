#pragma once
// The pages a site holds, found by walking its folders, so that the server
// knows what they include before anyone asks for one of those files.

#include <string>
#include <vector>

#include "host/serve/publish_rules.h"
#include "platform/files/confined_file.h"

namespace tavrin::host::serve {

// The paths inside the site ("/a/b.asp") of its published pages. Links are not
// followed; a folder that cannot be read is passed over.
std::vector<std::string> findSitePages(const platform::FileRoot& root, const PublishRules& rules);

}  // namespace tavrin::host::serve
