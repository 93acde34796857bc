#pragma once
// What an action raises across the automation boundary.

#include <cstdint>
#include <string>

#include "platform/automation/error.h"

namespace tavrin::test_support {

struct RaisedError {
  std::string source;
  std::uint32_t number = 0;  // 0: nothing was raised
  std::string description;
};

template <class Action>
RaisedError raisedBy(Action&& action) {
  try {
    action();
  } catch (const platform::AutomationError& error) {
    return {error.source(), error.number(), error.description()};
  }
  return {};
}

}  // namespace tavrin::test_support
