#pragma once
// A stream that several threads write whole entries to: each entry goes out in
// one piece, never interleaved with another.

#include <cstdio>
#include <mutex>
#include <string_view>

namespace tavrin::host::serve {

class LogStream {
 public:
  // `stream` stays open for the life of the log; owned when `owned`.
  LogStream(std::FILE* stream, bool owned) : stream_(stream), owned_(owned) {}
  ~LogStream();
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  // Writes `entry` (whole lines) and flushes it.
  void write(std::string_view entry);

 private:
  std::mutex lock_;
  std::FILE* stream_;
  bool owned_;
};

}  // namespace tavrin::host::serve
