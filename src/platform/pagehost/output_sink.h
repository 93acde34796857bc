#pragma once
// Where a page's output goes: the one-method sink behind the response's Write.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::platform {

// The status line and headers of a response, as the page set them.
struct ResponseHead {
  std::string status = "200 OK";
  std::string contentType = "text/html";
  std::string charset;                                       // empty: none named
  std::vector<std::pair<std::string, std::string>> headers;  // added by the page, in order
};

// Receives the page text in order. A sink that cannot take a piece throws
// PageAbort, which ends the page whatever its error handling says.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view text) = 0;
  // The pieces of `text` that end at each of `ends`, as that many write calls would take them; a
  // sink that can take them at once says so here.
  virtual void writePieces(std::string_view text, std::span<const std::size_t> ends) {
    std::size_t start = 0;
    for (const std::size_t end : ends) {
      write(text.substr(start, end - start));
      start = end;
    }
  }
  // Called once, before the first body byte of an unbuffered response or when a
  // buffered one ends; hosts that send headers send them here.
  virtual void writeHead(const ResponseHead&) {}
  // Hands on what the sink holds, where holding it would delay the reader (Response.Flush).
  virtual void flush() {}
  // Drops the body written since the last flush if all of it is still held here
  // (Response.Clear); false, with nothing dropped, when some of it has gone out.
  virtual bool takeBack() { return false; }
};

// Keeps the whole output: for tests, and for a response that must be complete before it is sent.
class StringSink final : public OutputSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  void writePieces(std::string_view text, std::span<const std::size_t> ends) override {
    if (!ends.empty()) text_.append(text.substr(0, ends.back()));
  }
  void flush() override { flushed_ = text_.size(); }
  bool takeBack() override {
    text_.resize(flushed_);
    return true;
  }
  const std::string& text() const { return text_; }
  void clear() {
    text_.clear();
    flushed_ = 0;
  }

 private:
  std::string text_;
  std::size_t flushed_ = 0;  // what a takeBack keeps
};

// Passes the output on until it would grow past `limit` bytes; the piece that
// would cross the limit, and every piece after it, throws PageAbort (OutputLimit)
// with "page output exceeds N bytes" and is not passed on.
class LimitedSink final : public OutputSink {
 public:
  LimitedSink(OutputSink& target, std::uint64_t limit) : target_(target), limit_(limit) {}
  void write(std::string_view text) override;
  void writePieces(std::string_view text, std::span<const std::size_t> ends) override;
  void writeHead(const ResponseHead& head) override { target_.writeHead(head); }
  void flush() override;
  bool takeBack() override;
  std::uint64_t written() const { return written_; }

 private:
  OutputSink& target_;
  std::uint64_t limit_;
  std::uint64_t written_ = 0;
  std::uint64_t flushed_ = 0;  // written_ at the last flush
  bool exceeded_ = false;
};

}  // namespace tavrin::platform
