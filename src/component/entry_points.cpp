// The library's four exports; every other symbol stays hidden.
#include <cstdint>

#include "component/server_services.h"

// Forwards the C entry points to the component's server services and returns their status codes
// unchanged. Registration passes on the address of DllGetClassObject itself, so the registry entry
// leads to the factory through the exported function.
#define TAVRIN_EXPORT extern "C" __attribute__((visibility("default")))

TAVRIN_EXPORT std::int32_t DllGetClassObject(const tavrin::platform::Guid* clsid, const tavrin::platform::Guid* iid,
                                             void** factory) {
  return tavrin::component::getClassObject(clsid, iid, factory);
}

TAVRIN_EXPORT std::int32_t DllRegisterServer() { return tavrin::component::registerServer(&DllGetClassObject); }

TAVRIN_EXPORT std::int32_t DllUnregisterServer() { return tavrin::component::unregisterServer(); }

TAVRIN_EXPORT std::int32_t DllCanUnloadNow() { return tavrin::component::canUnloadNow(); }
