#include "platform/file_system_object.h"

#include "platform/error.h"

namespace tavrin::platform {

// Placeholder until the file-system object lands.
ObjectRef createFileSystemObject() { raiseNotSupported(); }

}  // namespace tavrin::platform
