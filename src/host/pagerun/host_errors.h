#pragma once
// The errors that end a command around its page rather than in it; each kind
// has an exit status of its own (see the command line's exit statuses).

#include <stdexcept>

namespace tavrin::host {

// A command that cannot do its work: an input that cannot be read, a library
// that cannot be loaded, a port that cannot be listened on.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that cannot be used.
class UsageError : public HostError {
 public:
  using HostError::HostError;
};

// Output that could not be written.
class OutputError : public HostError {
 public:
  using HostError::HostError;
};

}  // namespace tavrin::host
