#pragma once
// Putting the client script and stylesheet beside a page written to disk.

#include <filesystem>

#include "host/pagerun/installed_files.h"

namespace tavrin::host {

// Copies the installed client files of that flavour into `folder`, replacing older copies;
// each copy appears whole or not at all. HostError when they are not installed,
// OutputError when one cannot be read, PageAbort (WriteFailed) when one cannot be written.
void copyClientFiles(const std::filesystem::path& folder, ClientFlavour flavour = ClientFlavour::minified);

}  // namespace tavrin::host
