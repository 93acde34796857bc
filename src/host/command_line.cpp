/*
 * Steps through a subcommand's arguments: a take method that matches advances next_, and one that
 * does not leaves the cursor where it was, so a caller can try them in turn.
 */
#include "host/command_line.h"

namespace tavrin::host {

bool ArgumentCursor::takeFlag(std::string_view name) {
  if (done() || current() != name) return false;
  ++next_;
  return true;
}

bool ArgumentCursor::takeValue(std::string_view name, std::string& value) {
  if (done()) return false;
  const std::string_view argument = current();
  if (argument == name) {
    if (next_ + 1 >= arguments_.size()) throw UsageError("option '" + std::string(name) + "' needs a value");
    value = arguments_[next_ + 1];
    // Numbers are 1-based: with next_ at 3 the value is at index 4, which is argument 5.
    valueNumber_ = next_ + 2;
    next_ += 2;
    return true;
  }
  // The '=' must follow the name directly, so --rootdir=x is not taken for --root.
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    valueNumber_ = ++next_;
    return true;
  }
  return false;
}

std::optional<std::string_view> ArgumentCursor::takePositional() {
  if (done()) return std::nullopt;
  const std::string_view argument = current();
  if (argument.size() > 1 && argument.front() == '-') return std::nullopt;
  ++next_;
  return argument;
}

}  // namespace tavrin::host
