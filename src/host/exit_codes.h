#pragma once
// The host's exit statuses, and the errors that end a command with each of them.

#include <stdexcept>

namespace tavrin::host {

namespace exitcode {
inline constexpr int kOk = 0;
inline constexpr int kPageError = 1;  // the page or its menu failed, or an input could not be read
inline constexpr int kUsage = 2;      // the command line cannot be used
inline constexpr int kOutput = 3;     // the output could not be written or exceeded its limit
}  // namespace exitcode

// The exit statuses as every command's help lists them.
inline constexpr const char* kExitStatusHelp =
    "exit status: 0 ok, 1 page or menu error, 2 usage error,\n"
    "             3 output could not be written or exceeded its limit";

// A command line that cannot be used: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command that cannot do its work (an input that cannot be read, a library
// that cannot be loaded): one line on standard error, exit status 1.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Output that could not be written: one line on standard error, exit status 3.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tavrin::host
