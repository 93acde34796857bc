#pragma once
// Opening and reading input files, which must be regular files.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/file_descriptor.h"

namespace tavrin::platform {

// The error for a path that names a device, a FIFO, a socket or a folder.
std::error_code notRegularFileError();

// An input file opened for reading, or why it could not be.
struct RegularFile {
  FileDescriptor descriptor;
  std::error_code error;  // "No such file or directory", "Permission denied", notRegularFileError()...
};

// Opens `path` for reading without ever blocking on the open, and keeps it
// only when it is a regular file. A path holding a NUL character names no file.
RegularFile openRegularFile(std::string_view path);

// Reads up to `size` bytes at the current position; 0 at the end of the file.
// Interrupted reads are taken up again.
std::size_t readSome(int descriptor, char* buffer, std::size_t size, std::error_code& error);

// Appends the rest of the file to `bytes`.
std::error_code readRest(int descriptor, std::string& bytes);

}  // namespace tavrin::platform
