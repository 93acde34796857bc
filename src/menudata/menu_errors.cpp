/*
 * Turns each numbered failure of the component into a thrown AutomationError under one source
 * name, so callers need no return after the call; the texts keep their trailing blanks.
 */
#include "menudata/menu_errors.h"

#include "platform/automation/error.h"

namespace tavrin::menudata {

void raiseSourceMissing() {
  throw platform::AutomationError(kComponentErrorSource, kErrorSourceMissing,
                                  "The source File must be specified (Error 1)  ");
}

void raiseFileNotFound() {
  throw platform::AutomationError(kComponentErrorSource, kErrorFileNotFound, "File not found. (2)  ");
}

void raiseInvalidXml() {
  throw platform::AutomationError(kComponentErrorSource, kErrorInvalidXml, "Invalid XML source (Error 3)  ");
}

}  // namespace tavrin::menudata
