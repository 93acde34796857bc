#pragma once
// Streaming page output to a file descriptor through a fixed buffer.

#include <memory>
#include <string>
#include <string_view>

#include "platform/pagehost/output_sink.h"

namespace tavrin::platform {

// Writes the bytes as they are, in chunks of the buffer's size; the whole
// output is never held. A write the system refuses (a closed pipe, a full
// disk, an I/O error) throws PageAbort (WriteFailed) naming the destination
// and the system's reason, e.g. "cannot write to standard output: Broken pipe".
class DescriptorSink final : public OutputSink {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // `destination` names the target in messages: "standard output", "'menu.html'".
  DescriptorSink(int descriptor, std::string destination);
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;

  void write(std::string_view text) override;
  // Hands what is buffered to the system. Nothing is written unless this is called
  // or the buffer fills: a page that failed may still want its output so far, or
  // may want none of it.
  void flush() override;
  // Possible while everything since the last flush is in the buffer.
  bool takeBack() override;

 private:
  void spill();
  void writeOut(std::string_view bytes);

  int descriptor_;
  std::string destination_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool spilled_ = false;  // some of the output since the last flush went out as the buffer filled
};

}  // namespace tavrin::platform
