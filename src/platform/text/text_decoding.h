#pragma once
// Reading the bytes of a text file as UTF-8, whatever encoding it was saved in.

#include <string>
#include <string_view>

namespace tavrin::platform {

// UTF-16 (little or big endian) with its byte-order mark is decoded; a UTF-8
// byte-order mark is dropped; text that is not valid UTF-8 is read as
// windows-1252. The result is always valid UTF-8.
std::string decodeFileText(std::string_view bytes);
// The same; valid UTF-8 without a byte-order mark, the usual file, is returned as it came.
std::string decodeFileText(std::string&& bytes);

}  // namespace tavrin::platform
