#pragma once
// The file-system object: "Scripting.FileSystemObject".

#include "platform/object.h"

namespace tavrin::platform {

// A new file-system object.
ObjectRef createFileSystemObject();

}  // namespace tavrin::platform
