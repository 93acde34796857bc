#pragma once
// The file-system object, "Scripting.FileSystemObject": `FileExists(path)` and
// `OpenTextFile(path, 1)`, whose text stream offers `readAll`. Paths are
// physical paths; "\" counts as a folder separator.

#include "platform/object.h"

namespace tavrin::platform {

// A new file-system object.
ObjectRef createFileSystemObject();

}  // namespace tavrin::platform
