#pragma once
// The file-system object, "Scripting.FileSystemObject": `FileExists`,
// `FolderExists`, `GetFile`, `OpenTextFile(path, [mode], [create], [format])`
// and `CreateTextFile(path, [overwrite], [unicode])`, whose text streams read
// and write (see text_stream.h). Paths are physical paths; "\" counts as a
// folder separator. Under a page, every path must lie within its site root,
// opened as the site opens all its files (see confined_file.h).

#include <cstdint>

#include "platform/automation/value.h"

namespace tavrin::platform {

// The mode numbers of `OpenTextFile`.
inline constexpr std::int16_t kForReading = 1;
inline constexpr std::int16_t kForWriting = 2;
inline constexpr std::int16_t kForAppending = 8;

// The program identifier the class is registered under.
inline constexpr const char* kFileSystemObjectProgId = "Scripting.FileSystemObject";

// A new file-system object.
ObjectRef createFileSystemObject();

}  // namespace tavrin::platform
