#include "host/serve/buffered_log.h"

namespace tavrin::host::serve {
namespace {

// Past this a batch is written by the thread that filled it, whatever the time.
constexpr std::size_t kMaxHeld = 64 * 1024;

}  // namespace

BufferedLog::BufferedLog(LogStream& stream, std::chrono::milliseconds delay)
    : stream_(stream), delay_(delay), flusher_([this](std::stop_token stop) { flushEvery(stop); }) {}

BufferedLog::~BufferedLog() {
  flusher_.request_stop();
  flusher_.join();
  writeHeld();
}

void BufferedLog::write(std::string_view entry) {
  bool full = false;
  {
    const std::lock_guard guard(holding_);
    const bool wasEmpty = pending_.empty();
    pending_.append(entry);
    full = pending_.size() >= kMaxHeld;
    if (wasEmpty) held_.notify_one();
  }
  if (full) writeHeld();
}

std::string BufferedLog::reopen() {
  writeHeld();
  return stream_.reopen();
}

void BufferedLog::writeHeld() {
  const std::lock_guard writing(writing_);
  {
    const std::lock_guard guard(holding_);
    batch_.swap(pending_);
  }
  if (!batch_.empty()) stream_.write(batch_);
  batch_.clear();
}

void BufferedLog::flushEvery(std::stop_token stop) {
  std::unique_lock lock(holding_);
  while (!stop.stop_requested()) {
    if (!held_.wait(lock, stop, [this] { return !pending_.empty(); })) return;
    // Let the entries of the next moments join this batch; a stop cuts the wait short.
    held_.wait_for(lock, stop, delay_, [] { return false; });
    lock.unlock();
    writeHeld();
    lock.lock();
  }
}

}  // namespace tavrin::host::serve
