#pragma once
// Reading a subcommand's arguments, and the two ways a command line can fail.

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin::host {

// A command line that cannot be used: exit status 2 with the usage text.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command that cannot do its work (a file that cannot be read, a library
// that cannot be loaded): one line on standard error, exit status 1.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks a subcommand's arguments in order.
class ArgumentCursor {
 public:
  explicit ArgumentCursor(std::span<char* const> arguments) : arguments_(arguments) {}

  bool done() const { return next_ >= arguments_.size(); }
  std::string_view current() const { return arguments_[next_]; }
  // 1-based number of the current argument among the subcommand's arguments.
  std::size_t number() const { return next_ + 1; }

  bool takeFlag(std::string_view name);
  // "--name VALUE" or "--name=VALUE"; a missing value is a usage error.
  bool takeValue(std::string_view name, std::string& value);
  // 1-based number of the argument that held the value taken last.
  std::size_t valueNumber() const { return valueNumber_; }
  // The current argument when it is no option ("-" alone names standard input).
  std::optional<std::string_view> takePositional();

 private:
  std::span<char* const> arguments_;
  std::size_t next_ = 0;
  std::size_t valueNumber_ = 0;
};

}  // namespace tavrin::host
