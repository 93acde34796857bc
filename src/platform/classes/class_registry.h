#pragma once
// The process's one class registry and the in-process server services:
// program identifiers map to class ids, class ids to the entry point that
// hands out their class factory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/guid.h"
#include "platform/automation/object.h"
#include "platform/automation/type_info.h"

namespace tavrin::platform {

// Creates instances of one class.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual ObjectRef createInstance() = 0;
  // Keeps the serving library loaded while locked (counted).
  virtual void lockServer(bool lock) = 0;
};

// Status codes of the entry points (0 is success).
namespace status {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFalse = 1;
inline constexpr std::int32_t kClassNotAvailable = static_cast<std::int32_t>(0x80040111u);
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);
}  // namespace status

// The signature of a library's class-object entry point. The factory it hands
// out holds a server lock, which the caller releases with lockServer(false).
using GetClassObjectFn = std::int32_t (*)(const Guid* clsid, const Guid* iid, void** factory);

struct ClassRegistration {
  std::string progId;
  Guid clsid;
  std::string threadingModel;
  const TypeLibraryDesc* typeLibrary = nullptr;
  GetClassObjectFn getClassObject = nullptr;
};

// Safe to use from any thread.
class ClassRegistry {
 public:
  // The registry of this process; the platform's own classes are always there.
  static ClassRegistry& instance();

  void add(ClassRegistration registration);
  void remove(std::string_view progId);
  std::optional<ClassRegistration> findByProgId(std::string_view progId) const;

  // A new instance by program identifier; unknown ones raise "Invalid class string".
  ObjectRef create(std::string_view progId) const;
};

// Shorthand for ClassRegistry::instance().create(progId).
ObjectRef createObject(std::string_view progId);

}  // namespace tavrin::platform
