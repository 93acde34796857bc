/*
 * Finds the installed folder for the wanted flavour and copies the files named in kClientFiles
 * from it one after another, each through an AtomicFile. A failure part of the way leaves the
 * earlier copies in place.
 */
#include "host/pagerun/client_files.h"

#include <optional>
#include <string>
#include <vector>

#include "host/pagerun/host_errors.h"
#include "host/pagerun/installed_files.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"
#include "platform/pagehost/descriptor_sink.h"

namespace tavrin::host {
namespace {

namespace fs = std::filesystem;

// Like the page, each copy appears whole or not at all.
void copyWhole(const fs::path& source, const fs::path& target) {
  // The source is read in full before the target is opened, so an unreadable source leaves an
  // older copy as it was.
  const platform::RegularFile input = platform::openRegularFile(source.string());
  std::string bytes;
  std::error_code failure = input.error;
  if (!failure) failure = platform::readRest(input.descriptor.get(), bytes);
  if (failure) throw OutputError("cannot copy " + source.string() + ": " + failure.message());
  platform::AtomicFile file(target);
  platform::DescriptorSink sink(file.descriptor(), file.quotedName());
  sink.write(bytes);
  // Flushed before the commit, so that no bytes are still waiting in the sink when the file is put
  // in place.
  sink.flush();
  file.commit();
}

}  // namespace

void copyClientFiles(const fs::path& folder, ClientFlavour flavour) {
  const std::optional<fs::path> source = installedClientFolder(flavour);
  if (!source) {
    const std::vector<fs::path> candidates = clientFolderCandidates(flavour);
    throw HostError("the client files were found neither in " + candidates[0].string() + " nor in " +
                    candidates[1].string());
  }
  for (const char* name : kClientFiles) copyWhole(*source / name, folder / name);
}

}  // namespace tavrin::host
