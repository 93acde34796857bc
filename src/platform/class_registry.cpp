/*
 * Keeps the process-wide list of creatable classes and makes objects from it. The list starts with
 * the built-in classes on first use; add and remove change it afterwards. create looks up the
 * name, asks the entry for its class factory and lets that factory build the object. Names match
 * without regard to case.
 */
#include "platform/class_registry.h"

#include <algorithm>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/builtin_classes.h"
#include "platform/error.h"

namespace tavrin::platform {
namespace {

// Registrations in order; a handful at most, so a scan is the fastest lookup.
std::vector<ClassRegistration>& registrations() {
  static std::vector<ClassRegistration> entries = builtinClassRegistrations();
  return entries;
}

}  // namespace

ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::add(ClassRegistration registration) {
  // Drops an entry with the same name first, so a new registration replaces a built-in one instead
  // of hiding behind it in the scan.
  remove(registration.progId);
  registrations().push_back(std::move(registration));
}

void ClassRegistry::remove(std::string_view progId) {
  std::erase_if(registrations(),
                [&](const ClassRegistration& entry) { return equalsIgnoringCase(entry.progId, progId); });
}

std::optional<ClassRegistration> ClassRegistry::findByProgId(std::string_view progId) const {
  for (const ClassRegistration& entry : registrations()) {
    // Returned as a copy, which stays valid when the list changes later.
    if (equalsIgnoringCase(entry.progId, progId)) return entry;
  }
  return std::nullopt;
}

std::optional<ClassRegistration> ClassRegistry::findByClsid(const Guid& clsid) const {
  for (const ClassRegistration& entry : registrations()) {
    if (entry.clsid == clsid) return entry;
  }
  return std::nullopt;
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
  // The void pointer must have been stored as a ClassFactory*, as BuiltinFactory does, because
  // this cast adjusts nothing.
  return static_cast<ClassFactory*>(factory)->createInstance();
}

ObjectRef createObject(std::string_view progId) { return ClassRegistry::instance().create(progId); }

}  // namespace tavrin::platform
