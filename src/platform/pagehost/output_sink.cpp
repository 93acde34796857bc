#include "platform/pagehost/output_sink.h"

#include "platform/automation/page_abort.h"

namespace tavrin::platform {

void LimitedSink::write(std::string_view text) {
  if (exceeded_ || text.size() > limit_ - written_) {
    exceeded_ = true;
    throw PageAbort(PageAbort::Reason::OutputLimit, "page output exceeds " + std::to_string(limit_) + " bytes");
  }
  written_ += text.size();
  target_.write(text);
}

// Pieces that all fit pass on together; otherwise one by one, so that the one crossing the limit is the one refused.
void LimitedSink::writePieces(std::string_view text, std::span<const std::size_t> ends) {
  const std::size_t size = ends.empty() ? 0 : ends.back();
  if (exceeded_ || size > limit_ - written_) {
    OutputSink::writePieces(text, ends);
    return;
  }
  written_ += size;
  target_.writePieces(text, ends);
}

void LimitedSink::flush() {
  target_.flush();
  flushed_ = written_;
}

// What is taken back no longer counts against the limit.
bool LimitedSink::takeBack() {
  if (!target_.takeBack()) return false;
  written_ = flushed_;
  return true;
}

}  // namespace tavrin::platform
