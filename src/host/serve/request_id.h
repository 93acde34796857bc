#pragma once
// Identifiers that tie what a visitor is shown to the error log's line about it.

#include <string>

namespace tavrin::host::serve {

// Sixteen hex digits, different for every call of this process and, with a
// random start, unlikely to repeat those of an earlier run. Safe from any thread.
std::string newRequestId();

}  // namespace tavrin::host::serve
