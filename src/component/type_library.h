#pragma once
// The component's type library: its class, its default interface and their
// identifiers, from which the host prints its help.

#include "platform/automation/guid.h"
#include "platform/automation/type_info.h"

namespace tavrin::component {

inline constexpr platform::Guid kTavrinPopUpClassId{
    0x292c8c8a, 0xcbcf, 0x4945, {0xad, 0xe5, 0x12, 0x17, 0xa9, 0x40, 0x93, 0x8b}};
inline constexpr platform::Guid kTavrinPopUpInterfaceId{
    0x4f626929, 0xa169, 0x48ef, {0xa7, 0x22, 0x44, 0x65, 0xe4, 0xb8, 0xf1, 0x90}};
inline constexpr platform::Guid kTavrinLibraryId{
    0xdc09320d, 0x7896, 0x4734, {0x90, 0x69, 0x29, 0x0b, 0x20, 0xb2, 0x72, 0x22}};

// The library "Tavrin" 1.0 with its one class `TavrinPopUp`.
const platform::TypeLibraryDesc& typeLibrary();

// `_TavrinPopUp`, the class's default interface; its members are in slot order.
const platform::InterfaceDesc& tavrinPopUpInterface();

}  // namespace tavrin::component
