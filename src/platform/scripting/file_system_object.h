#pragma once
// The file-system object, "Scripting.FileSystemObject": `FileExists(path)` and
// `OpenTextFile(path, 1)`, whose text stream offers `readAll`. Paths are
// physical paths; "\" counts as a folder separator.

#include <cstdint>

#include "platform/automation/value.h"

namespace tavrin::platform {

// The mode number of `OpenTextFile` for reading, the only mode it takes.
inline constexpr std::int16_t kForReading = 1;

// The program identifier the class is registered under.
inline constexpr const char* kFileSystemObjectProgId = "Scripting.FileSystemObject";

// A new file-system object.
ObjectRef createFileSystemObject();

}  // namespace tavrin::platform
