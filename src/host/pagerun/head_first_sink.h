#pragma once
// Output that starts with the response's status line and headers, as curl -i
// shows a response: the body waits until the page has fixed its head.

#include <string>
#include <string_view>

#include "platform/pagehost/output_sink.h"

namespace tavrin::host {

// "HTTP/1.1 200 OK", Content-Type (with the charset the page named) and the
// page's own headers, each line ended by CR LF, and the blank line after them.
std::string formatResponseHead(const platform::ResponseHead& head);

class HeadFirstSink final : public platform::OutputSink {
 public:
  explicit HeadFirstSink(platform::OutputSink& target) : target_(target) {}

  void write(std::string_view text) override;
  void writeHead(const platform::ResponseHead& head) override;
  void flush() override { target_.flush(); }
  bool takeBack() override;

 private:
  platform::OutputSink& target_;
  std::string waiting_;  // body written before the head was fixed
  bool headWritten_ = false;
};

}  // namespace tavrin::host
