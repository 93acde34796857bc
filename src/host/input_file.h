#pragma once
// Reading a page file whole.

#include <string>
#include <string_view>

namespace tavrin::host {

// The bytes of the page at `path` ("-": standard input) without a UTF-8
// byte-order mark. A file that cannot be read throws HostError.
std::string readPageFile(std::string_view path);

}  // namespace tavrin::host
