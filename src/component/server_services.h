#pragma once
// The in-process server services behind the library's four exports:
// registration, the class factory and the unload test.

#include <cstdint>

#include "platform/classes/class_registry.h"

namespace tavrin::component {

inline constexpr const char* kProgId = "Tavrin.TavrinPopUp";

// Registers the class, handing out its factory through `getClassObject`.
std::int32_t registerServer(platform::GetClassObjectFn getClassObject);
std::int32_t unregisterServer();
// The class factory for kTavrinPopUpClassId, handed out with a server lock the
// caller releases; kClassNotAvailable for any other id.
std::int32_t getClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** factory);
// kOk when no instance and no server lock is alive, kFalse otherwise.
std::int32_t canUnloadNow();

// Kept by every TavrinPopUp constructor and destructor.
void instanceCreated();
void instanceDestroyed();

}  // namespace tavrin::component
