#pragma once
// A log that several threads write whole entries to: each entry goes out in one
// write, never interleaved with another and never left half-written in the file.
// A log kept in a file can be reopened under its name after it was rotated.

#include <mutex>
#include <string>
#include <string_view>

namespace tavrin::host::serve {

class LogStream {
 public:
  // A stream the process already has open (standard output or error); never closed.
  explicit LogStream(int descriptor) : descriptor_(descriptor) {}
  // The file at `path`, opened for appending; throws HostError naming it when it cannot be.
  explicit LogStream(std::string path);
  ~LogStream();
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  // Writes `entry` (whole lines). An entry the file cannot take whole (a full
  // disk) is dropped rather than torn; nothing else can be done about it.
  void write(std::string_view entry);

  // Opens the file under its name again; on failure the old one stays and the reason is returned.
  std::string reopen();

 private:
  std::mutex lock_;
  std::string path_;  // empty: a stream the process had
  int descriptor_;
};

}  // namespace tavrin::host::serve
