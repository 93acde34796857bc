/*
 * Derives the places where the component library may be installed from the folder of the running
 * program, and picks the first path that exists.
 */
#include "host/installed_files.h"

namespace tavrin::host {

std::filesystem::path hostFolder() {
  std::error_code failure;
  // On Linux this link names the running executable, so the result does not depend on how the
  // program was started.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::current_path(failure) : program.parent_path();
}

std::vector<std::filesystem::path> componentLibraryCandidates() {
  const std::filesystem::path folder = hostFolder();
  return {folder / "TavrinPopUp.so", (folder / TAVRIN_LIBDIR_FROM_BINDIR / "TavrinPopUp.so").lexically_normal()};
}

std::optional<std::filesystem::path> firstExisting(const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code failure;
    // A path that cannot be examined counts as absent, and the search goes on.
    if (std::filesystem::exists(candidate, failure)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tavrin::host
