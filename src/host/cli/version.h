#pragma once

namespace tavrin::host {

// The version printed by --version.
const char* versionText();

}  // namespace tavrin::host
