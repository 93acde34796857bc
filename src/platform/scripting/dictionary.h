#pragma once
// "Scripting.Dictionary": items by key, in the order they were added.
// Members: Add, Item (the default member), Exists, Remove, RemoveAll, Keys,
// Items, Count and CompareMode; For Each walks the keys.

#include "platform/automation/object.h"

namespace tavrin::platform {

// A new, empty dictionary.
ObjectRef createDictionary();

}  // namespace tavrin::platform
