/*
 * Copies the files named in kClientFiles out of the installed client folder, stopping at the first
 * failure, so files copied before it stay in place.
 */
#include "host/client_files.h"

#include <optional>
#include <vector>

#include "host/exit_codes.h"
#include "host/installed_files.h"

namespace tavrin::host {

void copyClientFiles(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const std::optional<fs::path> source = installedClientFolder();
  if (!source) {
    // Both messages below index the list directly, so clientFolderCandidates must return at least
    // two paths.
    const std::vector<fs::path> candidates = clientFolderCandidates();
    throw HostError("the client files were found neither in " + candidates[0].string() + " nor in " +
                    candidates[1].string());
  }
  for (const char* name : kClientFiles) {
    std::error_code failure;
    fs::copy_file(*source / name, folder / name, fs::copy_options::overwrite_existing, failure);
    if (failure) throw OutputError("cannot copy " + (*source / name).string() + ": " + failure.message());
  }
}

}  // namespace tavrin::host
