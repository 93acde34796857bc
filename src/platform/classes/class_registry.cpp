#include "platform/classes/class_registry.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/automation/error.h"
#include "platform/classes/builtin_classes.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

// Registrations in order; a handful at most, so a scan is the fastest lookup.
// Pages on several threads look classes up while a library may register, so
// every access holds the lock: shared to read, exclusive to change.
struct Registrations {
  std::shared_mutex lock;
  std::vector<ClassRegistration> entries = builtinClassRegistrations();
};

Registrations& registrations() {
  static Registrations registry;
  return registry;
}

template <typename Match>
std::optional<ClassRegistration> findFirst(Match match) {
  Registrations& registry = registrations();
  const std::shared_lock reading(registry.lock);
  for (const ClassRegistration& entry : registry.entries) {
    if (match(entry)) return entry;
  }
  return std::nullopt;
}

void eraseProgId(std::vector<ClassRegistration>& entries, std::string_view progId) {
  std::erase_if(entries, [&](const ClassRegistration& entry) { return equalsIgnoringCase(entry.progId, progId); });
}

// Releases the server lock that a class-object entry point takes when it hands out its factory.
struct FactoryHold {
  ClassFactory* factory;
  ~FactoryHold() { factory->lockServer(false); }
};

}  // namespace

ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::add(ClassRegistration registration) {
  Registrations& registry = registrations();
  const std::unique_lock writing(registry.lock);
  eraseProgId(registry.entries, registration.progId);
  registry.entries.push_back(std::move(registration));
}

void ClassRegistry::remove(std::string_view progId) {
  Registrations& registry = registrations();
  const std::unique_lock writing(registry.lock);
  eraseProgId(registry.entries, progId);
}

std::optional<ClassRegistration> ClassRegistry::findByProgId(std::string_view progId) const {
  return findFirst([&](const ClassRegistration& entry) { return equalsIgnoringCase(entry.progId, progId); });
}

ObjectRef ClassRegistry::create(std::string_view progId) const {
  const std::optional<ClassRegistration> entry = findByProgId(progId);
  if (!entry || entry->getClassObject == nullptr) raiseInvalidClassString();
  void* factory = nullptr;
  const std::int32_t result = entry->getClassObject(&entry->clsid, &kClassFactoryInterface, &factory);
  if (result != status::kOk || factory == nullptr) {
    throw AutomationError(errsource::kRuntime, static_cast<std::uint32_t>(result),
                          "The class factory of '" + entry->progId + "' could not be obtained");
  }
  const FactoryHold hold{static_cast<ClassFactory*>(factory)};
  return hold.factory->createInstance();
}

ObjectRef createObject(std::string_view progId) { return ClassRegistry::instance().create(progId); }

}  // namespace tavrin::platform
