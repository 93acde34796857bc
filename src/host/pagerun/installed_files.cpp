/*
 * Builds candidate paths from the running program's folder, the one beside the program first and
 * the install prefix's second, and picks the first that is there. The candidate lists are made
 * without looking at the disk for them; firstExisting and installedClientFolder do that.
 */
#include "host/pagerun/installed_files.h"

namespace tavrin::host {
namespace {

bool isThere(const std::filesystem::path& path) {
  // With an error code exists() does not throw: a path that cannot be examined counts as absent.
  std::error_code failure;
  return std::filesystem::exists(path, failure);
}

}  // namespace

std::filesystem::path hostFolder() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  // When the link cannot be read, the current folder stands in for the program's.
  return failure ? std::filesystem::current_path(failure) : program.parent_path();
}

std::vector<std::filesystem::path> componentLibraryCandidates() {
  const std::filesystem::path folder = hostFolder();
  // Normalizing folds the ".." steps by text alone: /opt/t/bin with "../lib" gives
  // /opt/t/lib/TavrinPopUp.so.
  return {folder / "TavrinPopUp.so", (folder / TAVRIN_LIBDIR_FROM_BINDIR / "TavrinPopUp.so").lexically_normal()};
}

std::vector<std::filesystem::path> clientFolderCandidates(ClientFlavour flavour) {
  const std::filesystem::path folder = hostFolder();
  const char* subfolder = flavour == ClientFlavour::readable ? "readable" : "";
  return {folder / subfolder, (folder / TAVRIN_CLIENTDIR_FROM_BINDIR / subfolder).lexically_normal()};
}

std::optional<std::filesystem::path> firstExisting(const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& candidate : candidates) {
    if (isThere(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> installedClientFolder(ClientFlavour flavour) {
  for (const std::filesystem::path& folder : clientFolderCandidates(flavour)) {
    bool complete = true;
    // A folder with the script but no stylesheet is passed over, so both files come from the same
    // place.
    for (const char* name : kClientFiles) complete = complete && isThere(folder / name);
    if (complete) return folder;
  }
  return std::nullopt;
}

}  // namespace tavrin::host
