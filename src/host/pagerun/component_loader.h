#pragma once
// Loading the component library and registering its classes through its exports.

#include <string>

namespace tavrin::host {

inline constexpr const char* kComponentProgId = "Tavrin.TavrinPopUp";

struct ComponentLoad {
  std::string library;  // the path tried
  std::string failure;  // empty when the library is loaded and registered

  explicit operator bool() const { return failure.empty(); }
};

// "the component library <path> could not be loaded: <why>", for a load that failed.
std::string unavailableComponent(const ComponentLoad& load);

// Loads `library` (empty: the one installed beside the host) and calls its
// DllRegisterServer, so that its class is created through its own
// DllGetClassObject. The library stays loaded for the life of the process;
// a later call for the same library returns the first one's outcome.
ComponentLoad loadComponentLibrary(const std::string& library);

// As loadComponentLibrary, for a command that cannot work without it: HostError on failure.
void requireComponentLibrary(const std::string& library);

}  // namespace tavrin::host
