#pragma once
// What ends a page at once, whatever its error handling says: the page asked to
// end, its output could not be written or grew past its limit, it ran too long,
// or a file it reads kept changing under it.

#include <stdexcept>
#include <string>

namespace tavrin::platform {

// Deliberately not an AutomationError: nothing that traps page errors may
// catch it, so it always reaches the host that runs the page.
class PageAbort : public std::runtime_error {
 public:
  enum class Reason {
    End,            // the page ended its response itself; not a failure
    WriteFailed,    // the destination refused the output (a closed pipe, a full disk)
    OutputLimit,    // the page wrote more than the host allows
    ScriptTimeout,  // the page ran longer than the host allows
    FileChanging    // a file the page reads was being rewritten at each attempt to read it
  };

  PageAbort(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}

  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

}  // namespace tavrin::platform
