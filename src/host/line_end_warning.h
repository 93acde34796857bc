#pragma once
// The warning for a text menu file whose lines end in LF alone.

#include <string>

namespace tavrin::host {

// Warns on standard error when the file at `path` holds LF but no CR LF: the
// text menu format breaks lines at CR LF, so such a file loads as one line.
void warnAboutLineFeedsOnly(const std::string& path);

}  // namespace tavrin::host
