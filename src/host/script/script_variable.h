#pragma once
// A variable of a running page: a page's or procedure's own, or a field of a class instance.

#include "platform/automation/value.h"

namespace tavrin::host {

struct ScriptVariable {
  platform::Value value;
  platform::Value* reference = nullptr;  // a ByRef parameter: the caller's variable
  bool constant = false;
  platform::Value& slot() { return reference != nullptr ? *reference : value; }
};

}  // namespace tavrin::host
