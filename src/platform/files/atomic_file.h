#pragma once
// A file that appears whole under its name, or not at all.

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/file_descriptor.h"

namespace tavrin::platform {

// Writes go to a new temporary file in the target's folder; commit() flushes
// it to the disk and renames it over the target in one step, so a reader, a
// kill or a full disk never sees a partial file under the target's name. Until
// then the target is untouched, and a file never committed is removed.
// Every failure throws PageAbort (WriteFailed) with "cannot write to 'FILE': "
// and the system's reason, e.g. "No space left on device"; a target that
// exists and is no regular file (a device, a FIFO, a folder) is refused.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  int descriptor() const { return file_.get(); }
  // How messages name the target: "'menu.html'".
  std::string quotedName() const { return "'" + given_ + "'"; }
  void commit();

 private:
  [[noreturn]] void fail(int error);
  [[noreturn]] void failWith(const std::error_code& reason);

  std::string given_;  // the target as the caller named it
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor file_;
};

}  // namespace tavrin::platform
