/*
 * Collects page text and hands it to the stream in large writes. Once a write or flush fails,
 * failed_ stays set and later flushes report false.
 */
#include "host/stream_sink.h"

namespace tavrin::host {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

void StreamSink::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize) flush();
}

bool StreamSink::flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) failed_ = true;
  // Cleared even after a failure, so refused bytes are not sent again.
  buffer_.clear();
  if (std::fflush(stream_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace tavrin::host
