#pragma once
// Putting the client script and stylesheet beside a page written to disk.

#include <filesystem>

namespace tavrin::host {

// Copies the installed client files into `folder`, replacing older copies.
// HostError when they are not installed, OutputError when a copy fails.
void copyClientFiles(const std::filesystem::path& folder);

}  // namespace tavrin::host
