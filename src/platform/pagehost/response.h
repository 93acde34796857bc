#pragma once
// The page's response object: the body it writes and the head that goes before it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/pagehost/output_sink.h"
#include "platform/pagehost/response_cookies.h"

namespace tavrin::platform {

// `Write` appends its text, unchanged, to the page output. `ContentType`,
// `Charset`, `Status`, `AddHeader`, `Cookies`, `CacheControl`, `Expires`
// (minutes from now), `ExpiresAbsolute` and `Buffer` shape the head, which is
// fixed once it has been sent (see OutputSink::writeHead); `Flush` sends it and
// what the sink holds, `Clear` takes back the body written since; `Redirect`
// and `End` end the page (PageAbort, Reason::End).
class Response final : public Object {
 public:
  explicit Response(OutputSink& sink)
      : sink_(&sink),
        headSent_(std::make_shared<bool>(false)),
        cookies_(std::make_shared<ResponseCookies>(headSent_)) {}
  const DispatchTable& members() const override;
  void write(std::string_view text) {
    ++writeCount_;
    if (!buffered_) sendHead();
    sink_->write(text);
  }
  // As many Write calls as `ends` has, each of the piece of `text` that ends there.
  void writePieces(std::string_view text, std::span<const std::size_t> ends) {
    writeCount_ += ends.size();
    if (!buffered_ && !ends.empty()) sendHead();
    sink_->writePieces(text, ends);
  }
  // How many Write calls the page has made, so a caller can tell when it wrote nothing.
  std::uint64_t writeCount() const { return writeCount_; }

  const ResponseHead& head() const { return head_; }
  // The head as it may still be changed; raises the classic error once it has gone out.
  ResponseHead& changeHead();
  bool buffered() const { return buffered_; }
  void setBuffered(bool buffered);
  // Sends the head if it has not gone out yet, with a Set-Cookie header per cookie.
  void sendHead();
  void flush();
  void clear();

  const std::shared_ptr<ResponseCookies>& cookies() const { return cookies_; }
  const std::string& cacheControl() const { return cacheControl_; }
  void setCacheControl(std::string value);
  const std::optional<std::chrono::system_clock::time_point>& expires() const { return expires_; }
  void setExpires(std::chrono::system_clock::time_point moment);

 private:
  OutputSink* sink_;
  ResponseHead head_;
  bool buffered_ = true;
  std::shared_ptr<bool> headSent_;
  std::shared_ptr<ResponseCookies> cookies_;
  std::string cacheControl_;  // empty: no Cache-Control header
  std::optional<std::chrono::system_clock::time_point> expires_;
  std::uint64_t writeCount_ = 0;
};

}  // namespace tavrin::platform
