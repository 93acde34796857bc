#pragma once
// A log of many short entries (one per request) written a batch at a time: one
// system call per batch rather than per entry. Entries are held at most `delay`,
// written whole and in order, and what is still held goes out when the log closes.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "host/serve/log_stream.h"

namespace tavrin::host::serve {

class BufferedLog {
 public:
  BufferedLog(LogStream& stream, std::chrono::milliseconds delay);
  ~BufferedLog();
  BufferedLog(const BufferedLog&) = delete;
  BufferedLog& operator=(const BufferedLog&) = delete;

  // Holds `entry` (whole lines), writing the batch at once should it have grown large.
  void write(std::string_view entry);
  // Writes what is held to the file it was meant for, then opens the file under its name again.
  std::string reopen();

 private:
  void writeHeld();
  void flushEvery(std::stop_token stop);

  LogStream& stream_;
  const std::chrono::milliseconds delay_;
  std::mutex writing_;  // taken before holding_, so batches reach the file in the order they were held
  std::string batch_;   // the batch being written; keeps its room from one batch to the next
  std::mutex holding_;
  std::condition_variable_any held_;
  std::string pending_;
  std::jthread flusher_;  // last: it starts once everything above exists
};

}  // namespace tavrin::host::serve
