#pragma once
// The script language's built-in functions, looked up by name when a page is read.

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/script/page_deadline.h"
#include "platform/automation/value.h"

namespace tavrin::platform {
class Server;
}

namespace tavrin::host {

// What a built-in may read besides its arguments.
struct BuiltinContext {
  // The page's server: the objects CreateObject makes open files as the page's own do. None outside a page.
  const platform::Server* server = nullptr;
  platform::DateValue now;           // the page's clock, read once when the page starts
  PageDeadline* deadline = nullptr;  // polled in every step of a built-in that may run long
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();  // for Timer
  // The state of Rnd and Randomize: each page has its own, so no page sees another's sequence.
  mutable std::uint32_t randomSeed = 0x50000;
};

// Left-out optional arguments arrive as Missing values.
using BuiltinFunction = platform::Value (*)(const BuiltinContext& context, std::span<const platform::Value> args);

struct Builtin {
  std::string_view name;  // as documented
  std::uint8_t minArgs;
  std::uint8_t maxArgs;
  BuiltinFunction run;  // null for a built-in this host does not provide
};

// The index of a built-in by lower-case name, or -1.
int builtinIndex(std::string_view lowerName);

// The documented name of built-in `index`.
std::string_view builtinName(int index);

// Whether built-in `index` is a conversion whose value is its whole point: called as a statement, the
// language raises "Variable uses an Automation type not supported" once the argument has converted.
bool builtinResultRequired(int index);

// Whether built-in `index` gives no value at all (Randomize): taking one from it is a Type mismatch.
bool builtinHasNoValue(int index);

// Runs built-in `index`; a wrong argument count raises "Wrong number of arguments".
platform::Value callBuiltin(int index, const BuiltinContext& context, std::span<const platform::Value> args);

// Raises "Invalid procedure call or argument: '<function>'".
[[noreturn]] void raiseInvalidCall(std::string_view function);

}  // namespace tavrin::host
