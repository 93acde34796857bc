#pragma once
// Reading an input file whole.

#include <string>
#include <string_view>

#include "platform/files/file_identity.h"

namespace tavrin::host {

// The bytes of the file at `path` ("-": standard input) without a UTF-8
// byte-order mark. A file that cannot be read, or that is no regular file (a
// device, a FIFO, a socket, a folder), throws HostError.
std::string readInputFile(std::string_view path);

// As readInputFile for a file, never standard input; `identity`, when given,
// receives the identity of the version read, taken before the read.
std::string readPageFile(std::string_view path, platform::FileIdentity* identity = nullptr);

}  // namespace tavrin::host
