/*
 * Pairs common runtime errors with their numbers and fixed descriptions, so that callers raise the
 * same error with the same words everywhere. Each raise function throws an AutomationError with
 * errsource::kRuntime as its source and does not return, which lets callers use it as the last
 * step of a path without a value.
 */
#include "platform/automation/error.h"

namespace tavrin::platform {

void raiseTypeMismatch() { throw AutomationError(errsource::kRuntime, errnum::kTypeMismatch, "Type mismatch"); }

void raiseOverflow() { throw AutomationError(errsource::kRuntime, errnum::kOverflow, "Overflow"); }

// Returns the error instead of throwing it; raiseOutOfMemory throws this same object, so a
// reported and a raised error agree.
AutomationError outOfMemoryError() { return {errsource::kRuntime, errnum::kOutOfMemory, "Out of memory"}; }

void raiseOutOfMemory() { throw outOfMemoryError(); }

void raiseObjectRequired() { throw AutomationError(errsource::kRuntime, errnum::kObjectRequired, "Object required"); }

void raiseNotSupported() {
  throw AutomationError(errsource::kRuntime, errnum::kNotSupported, "Object doesn't support this property or method");
}

void raiseWrongArguments() {
  throw AutomationError(errsource::kRuntime, errnum::kWrongArguments,
                        "Wrong number of arguments or invalid property assignment");
}

void raiseInvalidClassString() {
  throw AutomationError(errsource::kRuntime, errnum::kInvalidClassString, "Invalid class string");
}

void raiseInvalidUseOfNull() {
  throw AutomationError(errsource::kRuntime, errnum::kInvalidUseOfNull, "Invalid use of Null");
}

void raiseSubscriptOutOfRange() {
  throw AutomationError(errsource::kRuntime, errnum::kSubscriptOutOfRange, "Subscript out of range");
}

void raiseInvalidProcedureCall() {
  throw AutomationError(errsource::kRuntime, errnum::kInvalidProcedureCall, "Invalid procedure call or argument");
}

}  // namespace tavrin::platform
