// The library's four exported entry points (placeholder until the component lands).
#include <cstdint>

#include "platform/guid.h"

#define TAVRIN_EXPORT extern "C" __attribute__((visibility("default")))

TAVRIN_EXPORT std::int32_t DllRegisterServer() { return 0; }
TAVRIN_EXPORT std::int32_t DllUnregisterServer() { return 0; }
TAVRIN_EXPORT std::int32_t DllGetClassObject(const tavrin::platform::Guid*, const tavrin::platform::Guid*,
                                             void** factory) {
  *factory = nullptr;
  return static_cast<std::int32_t>(0x80040111u);
}
TAVRIN_EXPORT std::int32_t DllCanUnloadNow() { return 0; }
