#include "component/server_services.h"

#include <atomic>
#include <memory>

#include "component/tavrin_popup.h"
#include "component/type_library.h"

namespace tavrin::component {
namespace {

// The library may be unloaded only while both counts are zero.
std::atomic<long> liveInstances{0};
std::atomic<long> serverLocks{0};

class TavrinPopUpFactory final : public platform::ClassFactory {
 public:
  platform::ObjectRef createInstance() override { return std::make_shared<TavrinPopUp>(); }
  void lockServer(bool lock) override { lock ? ++serverLocks : --serverLocks; }
};

}  // namespace

std::int32_t registerServer(platform::GetClassObjectFn getClassObjectEntry) {
  platform::ClassRegistry::instance().add(
      {kProgId, kTavrinPopUpClassId, "Apartment", &typeLibrary(), getClassObjectEntry});
  return platform::status::kOk;
}

std::int32_t unregisterServer() {
  platform::ClassRegistry::instance().remove(kProgId);
  return platform::status::kOk;
}

std::int32_t getClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** factory) {
  if (factory == nullptr) return platform::status::kInvalidArgument;
  *factory = nullptr;
  if (clsid == nullptr || !(*clsid == kTavrinPopUpClassId)) return platform::status::kClassNotAvailable;
  if (iid == nullptr || !(*iid == platform::kClassFactoryInterface)) return platform::status::kNoInterface;
  static TavrinPopUpFactory instance;
  *factory = static_cast<platform::ClassFactory*>(&instance);
  return platform::status::kOk;
}

std::int32_t canUnloadNow() {
  return liveInstances == 0 && serverLocks == 0 ? platform::status::kOk : platform::status::kFalse;
}

void instanceCreated() { ++liveInstances; }

void instanceDestroyed() { --liveInstances; }

}  // namespace tavrin::component
