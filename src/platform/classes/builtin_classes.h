#pragma once
// The platform's own creatable classes, registered in every process.

#include <vector>

#include "platform/classes/class_registry.h"

namespace tavrin::platform {

std::vector<ClassRegistration> builtinClassRegistrations();

// A class factory for a class that lives in the platform itself.
template <ObjectRef (*Create)()>
class BuiltinFactory final : public ClassFactory {
 public:
  ObjectRef createInstance() override { return Create(); }
  void lockServer(bool) override {}  // the platform library is never unloaded

  static std::int32_t getClassObject(const Guid*, const Guid* iid, void** factory) {
    if (factory == nullptr) return status::kInvalidArgument;
    *factory = nullptr;
    if (iid == nullptr || !(*iid == kClassFactoryInterface)) return status::kNoInterface;
    static BuiltinFactory instance;
    *factory = static_cast<ClassFactory*>(&instance);
    return status::kOk;
  }
};

}  // namespace tavrin::platform
