#pragma once
// The page output of the command-line host: a buffered standard stream.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/page_host.h"

namespace tavrin::host {

// Writes bytes as they are (no newline translation), in large chunks.
class StreamSink final : public platform::OutputSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;
  ~StreamSink() override { flush(); }

  void write(std::string_view text) override;
  // False when the stream refused the bytes.
  bool flush();

 private:
  std::FILE* stream_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace tavrin::host
