#pragma once
// The page's response object: the body it writes and the head that goes before it.

#include <cstdint>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/pagehost/output_sink.h"

namespace tavrin::platform {

// `Write` appends its text, unchanged, to the page output. `ContentType`,
// `Charset`, `Status`, `AddHeader` and `Buffer` shape the head, which is fixed
// once it has been sent (see OutputSink::writeHead); `Redirect` and `End` end
// the page (PageAbort, Reason::End).
class Response final : public Object {
 public:
  explicit Response(OutputSink& sink) : sink_(&sink) {}
  const DispatchTable& members() const override;
  void write(std::string_view text) {
    ++writeCount_;
    if (!buffered_) sendHead();
    sink_->write(text);
  }
  // How many Write calls the page has made, so a caller can tell when it wrote nothing.
  std::uint64_t writeCount() const { return writeCount_; }

  const ResponseHead& head() const { return head_; }
  // The head as it may still be changed; raises the classic error once it has gone out.
  ResponseHead& changeHead();
  bool buffered() const { return buffered_; }
  void setBuffered(bool buffered);
  // Sends the head if it has not gone out yet.
  void sendHead();

 private:
  OutputSink* sink_;
  ResponseHead head_;
  bool buffered_ = true;
  bool headSent_ = false;
  std::uint64_t writeCount_ = 0;
};

}  // namespace tavrin::platform
