#pragma once
// The members of TavrinPopUp, each described once: its name, kinds,
// parameters and help, and the handler it runs. The type library and the
// dispatch table are both read from that one table.

#include <span>

#include "platform/automation/object.h"
#include "platform/automation/type_info.h"

namespace tavrin::component {

// In slot order.
std::span<const platform::MemberDesc> tavrinPopUpMemberDescriptions();

const platform::DispatchTable& tavrinPopUpMembers();

}  // namespace tavrin::component
