#include "host/pagerun/component_loader.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/pagerun/host_errors.h"
#include "host/pagerun/installed_files.h"
#include "platform/classes/class_registry.h"
#include "platform/files/regular_file.h"

namespace tavrin::host {
namespace {

using StatusFn = std::int32_t (*)();

std::string statusText(std::int32_t status) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(status));
  return text;
}

std::string locate(const std::string& library, std::string& failure) {
  // A path of its own, so that dlopen does not search the system's library folders for a bare name.
  if (!library.empty()) return std::filesystem::absolute(library).string();
  const std::vector<std::filesystem::path> candidates = componentLibraryCandidates();
  if (const auto found = firstExisting(candidates)) return found->string();
  failure = "not found in " + candidates[0].parent_path().string() + " nor in " + candidates[1].parent_path().string();
  return candidates[0].string();
}

std::string registerLibrary(void* handle) {
  for (const char* name : {"DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}) {
    if (dlsym(handle, name) == nullptr) return std::string("it does not export ") + name;
  }
  const auto registerServer = reinterpret_cast<StatusFn>(dlsym(handle, "DllRegisterServer"));
  if (registerServer == nullptr) return "it does not export DllRegisterServer";
  if (const std::int32_t status = registerServer(); status != platform::status::kOk) {
    return "DllRegisterServer failed with status " + statusText(status);
  }
  if (!platform::ClassRegistry::instance().findByProgId(kComponentProgId)) {
    return std::string("it did not register ") + kComponentProgId;
  }
  return {};
}

ComponentLoad loadAndRegister(const std::string& library) {
  ComponentLoad load;
  load.library = locate(library, load.failure);
  if (!load.failure.empty()) return load;
  // The loader would block for ever on a FIFO and read a device without end.
  if (const platform::RegularFile file = platform::openRegularFile(load.library); file.error) {
    load.failure = file.error.message();
    return load;
  }
  void* handle = dlopen(load.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    load.failure = reason != nullptr ? reason : "it cannot be loaded";
    return load;
  }
  load.failure = registerLibrary(handle);
  // Never closed: the registry keeps the library's class-object entry point.
  return load;
}

}  // namespace

ComponentLoad loadComponentLibrary(const std::string& library) {
  // Registration changes the process's one registry, so it happens once per
  // library, however many pages or threads ask for it.
  static std::mutex lock;
  static std::map<std::string, ComponentLoad> loads;
  const std::lock_guard guard(lock);
  const auto found = loads.find(library);
  if (found != loads.end()) return found->second;
  return loads.emplace(library, loadAndRegister(library)).first->second;
}

std::string unavailableComponent(const ComponentLoad& load) {
  return "the component library " + load.library + " could not be loaded: " + load.failure;
}

void requireComponentLibrary(const std::string& library) {
  const ComponentLoad component = loadComponentLibrary(library);
  if (!component) throw HostError(unavailableComponent(component));
}

}  // namespace tavrin::host
