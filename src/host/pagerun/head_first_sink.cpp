/*
 * Holds body text in memory until the head arrives, then sends the head, the held text and
 * whatever follows straight to the target.
 */
#include "host/pagerun/head_first_sink.h"

namespace tavrin::host {

std::string formatResponseHead(const platform::ResponseHead& head) {
  std::string text = "HTTP/1.1 " + head.status + "\r\nContent-Type: " + head.contentType;
  if (!head.charset.empty()) text.append("; charset=").append(head.charset);
  text += "\r\n";
  for (const auto& [name, value] : head.headers) text.append(name).append(": ").append(value).append("\r\n");
  return text + "\r\n";
}

void HeadFirstSink::write(std::string_view text) {
  if (headWritten_) {
    target_.write(text);
  } else {
    waiting_.append(text);
  }
}

// Before the head is out, the body is still held here, so dropping it succeeds; afterwards the
// target decides whether its text can be taken back.
bool HeadFirstSink::takeBack() {
  if (headWritten_) return target_.takeBack();
  waiting_.clear();
  return true;
}

void HeadFirstSink::writeHead(const platform::ResponseHead& head) {
  // Only the first head counts; a later call changes nothing.
  if (headWritten_) return;
  headWritten_ = true;
  target_.write(formatResponseHead(head));
  // The head is out for good: a Response.Clear takes back body text only.
  target_.flush();
  if (!waiting_.empty()) target_.write(waiting_);
  waiting_.clear();
  waiting_.shrink_to_fit();
}

}  // namespace tavrin::host
