#include "component/server_services.h"

#include <atomic>
#include <memory>

#include "component/tavrin_popup.h"
#include "component/type_library.h"

namespace tavrin::component {
namespace {

// Live instances and server locks in one count: the library may be unloaded
// only while it is zero, and one atomic read sees both at the same moment.
std::atomic<long> holdsOnLibrary{0};

class TavrinPopUpFactory final : public platform::ClassFactory {
 public:
  platform::ObjectRef createInstance() override { return std::make_shared<TavrinPopUp>(); }
  void lockServer(bool lock) override { lock ? ++holdsOnLibrary : --holdsOnLibrary; }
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
  // Handed out locked, so that the library cannot be unloaded under a caller that holds it.
  instance.lockServer(true);
  *factory = static_cast<platform::ClassFactory*>(&instance);
  return platform::status::kOk;
}

std::int32_t canUnloadNow() { return holdsOnLibrary.load() == 0 ? platform::status::kOk : platform::status::kFalse; }

void instanceCreated() { ++holdsOnLibrary; }

void instanceDestroyed() { --holdsOnLibrary; }

}  // namespace tavrin::component
