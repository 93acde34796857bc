#pragma once
// The host's exit statuses, as every command's help lists them.

namespace tavrin::host {

namespace exitcode {
inline constexpr int kOk = 0;
inline constexpr int kPageError = 1;  // the page or its menu failed, or an input could not be read
inline constexpr int kUsage = 2;      // the command line cannot be used
inline constexpr int kOutput = 3;     // the output could not be written or exceeded its limit
}  // namespace exitcode

inline constexpr const char* kExitStatusHelp =
    "exit status: 0 ok, 1 page or menu error, 2 usage error,\n"
    "             3 output could not be written or exceeded its limit";

}  // namespace tavrin::host
