#pragma once
// Identifiers nobody can guess, from the system's random source.

#include <string>
#include <string_view>

namespace tavrin::platform {

// 128 bits from getrandom(2) (fetched in batches) as 32 lower-case hexadecimal digits. Throws
// std::system_error when the system cannot give them.
std::string randomId128();

// True for text randomId128 could have made.
bool isRandomId128(std::string_view text);

}  // namespace tavrin::platform
