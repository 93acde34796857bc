#pragma once
// The member table of TavrinPopUp: the type library's members, in slot
// order, each bound to its handler.

#include "platform/object.h"

namespace tavrin::component {

const platform::DispatchTable& tavrinPopUpMembers();

}  // namespace tavrin::component
