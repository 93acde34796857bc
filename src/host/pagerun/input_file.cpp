/*
 * Reads a file or standard input whole into a string, drops a UTF-8 byte-order mark at its start,
 * and reports a failed open, stat or read as a HostError that names the input and the system's
 * reason.
 */
#include "host/pagerun/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/pagerun/host_errors.h"
#include "platform/files/regular_file.h"
#include "platform/text/utf8.h"

namespace tavrin::host {

namespace {

std::string withoutByteOrderMark(std::string bytes) {
  if (bytes.starts_with(platform::kUtf8ByteOrderMark)) bytes.erase(0, platform::kUtf8ByteOrderMark.size());
  return bytes;
}

}  // namespace

std::string readInputFile(std::string_view path) {
  // "-" is special only here; readPageFile takes it as a file name.
  if (path != "-") return readPageFile(path);
  std::string bytes;
  // Standard input skips the regular-file check, so a pipe works.
  if (const std::error_code error = platform::readRest(STDIN_FILENO, bytes)) {
    throw HostError("cannot read standard input: " + error.message());
  }
  return withoutByteOrderMark(std::move(bytes));
}

std::string readPageFile(std::string_view path, platform::FileIdentity* identity) {
  const platform::RegularFile file = platform::openRegularFile(path);
  if (file.error) throw HostError("cannot open '" + std::string(path) + "': " + file.error.message());
  if (identity != nullptr) {
    struct stat status {};
    // Asked of the open descriptor, not the path, so the identity belongs to the file being read
    // even if the path is replaced meanwhile.
    if (::fstat(file.descriptor.get(), &status) != 0) {
      throw HostError("cannot read '" + std::string(path) + "': " + std::generic_category().message(errno));
    }
    *identity = platform::identityOf(status);
  }
  std::string bytes;
  if (const std::error_code error = platform::readRest(file.descriptor.get(), bytes)) {
    throw HostError("cannot read '" + std::string(path) + "': " + error.message());
  }
  return withoutByteOrderMark(std::move(bytes));
}

}  // namespace tavrin::host
