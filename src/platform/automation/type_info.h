#pragma once
// Static descriptions of automation interfaces: the one source of truth from
// which a class's member table is built.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation/guid.h"

namespace tavrin::platform {

struct ParamDesc {
  std::string_view name;
  bool byReference = false;
  bool optional = false;
};

struct MemberDesc {
  std::string_view name;
  unsigned kinds;  // MemberKind flags
  std::span<const ParamDesc> params;
  std::string_view help;  // one line for users; a property's names its default
};

struct InterfaceDesc {
  std::string_view name;
  Guid iid;
  bool hidden;
  bool dual;
  std::span<const MemberDesc> members;  // in slot order
};

struct ClassDesc {
  std::string_view name;
  Guid clsid;
  const InterfaceDesc* defaultInterface;
};

struct TypeLibraryDesc {
  std::string_view name;
  Guid libid;
  std::uint16_t majorVersion;
  std::uint16_t minorVersion;
  std::span<const ClassDesc> classes;
};

}  // namespace tavrin::platform
