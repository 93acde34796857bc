#include "host/pagerun/input_file.h"

#include <unistd.h>

#include "host/pagerun/host_errors.h"
#include "platform/files/regular_file.h"
#include "platform/text/utf8.h"

namespace tavrin::host {

std::string readInputFile(std::string_view path) {
  std::string bytes;
  if (path == "-") {
    if (const std::error_code error = platform::readRest(STDIN_FILENO, bytes)) {
      throw HostError("cannot read standard input: " + error.message());
    }
  } else {
    const platform::RegularFile file = platform::openRegularFile(path);
    if (file.error) throw HostError("cannot open '" + std::string(path) + "': " + file.error.message());
    if (const std::error_code error = platform::readRest(file.descriptor.get(), bytes)) {
      throw HostError("cannot read '" + std::string(path) + "': " + error.message());
    }
  }
  if (bytes.starts_with(platform::kUtf8ByteOrderMark)) bytes.erase(0, platform::kUtf8ByteOrderMark.size());
  return bytes;
}

}  // namespace tavrin::host
