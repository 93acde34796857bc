#include "platform/pagehost/descriptor_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/automation/page_abort.h"

namespace tavrin::platform {

DescriptorSink::DescriptorSink(int descriptor, std::string destination)
    : descriptor_(descriptor), destination_(std::move(destination)), buffer_(new char[kBufferSize]) {}

void DescriptorSink::write(std::string_view text) {
  if (text.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return;
  }
  spill();
  // A piece as large as the buffer gains nothing from a copy.
  if (text.size() >= kBufferSize) {
    writeOut(text);
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

void DescriptorSink::flush() {
  spill();
  spilled_ = false;
}

bool DescriptorSink::takeBack() {
  if (spilled_) return false;
  used_ = 0;
  return true;
}

void DescriptorSink::spill() {
  spilled_ = true;
  const std::size_t count = used_;
  // Emptied first: bytes the system refused are not offered again.
  used_ = 0;
  writeOut(std::string_view(buffer_.get(), count));
}

void DescriptorSink::writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    // No progress and no reason given would loop for ever: count it as an I/O error.
    if (count == 0) errno = EIO;
    if (errno == EINTR) continue;
    // A descriptor left non-blocking by whoever started us: wait until it takes more.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{.fd = descriptor_, .events = POLLOUT, .revents = 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    throw PageAbort(PageAbort::Reason::WriteFailed, "cannot write to " + destination_ + ": " +
                                                        std::error_code(errno, std::system_category()).message());
  }
}

}  // namespace tavrin::platform
