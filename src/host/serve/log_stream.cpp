/*
 * Appends entries to a log file or to a stream the process already had. An empty path_ marks the
 * stream and turns off closing, cutting back and reopening. The lock keeps reopen() from swapping
 * the descriptor during a write().
 */
#include "host/serve/log_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/pagerun/host_errors.h"

namespace tavrin::host::serve {
namespace {

int openForAppending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

std::string systemReason() { return std::error_code(errno, std::generic_category()).message(); }

}  // namespace

// path_ must stay declared before descriptor_, whose initialiser reads it.
LogStream::LogStream(std::string path) : path_(std::move(path)), descriptor_(openForAppending(path_)) {
  if (descriptor_ < 0) throw HostError("cannot open the log '" + path_ + "': " + systemReason());
}

LogStream::~LogStream() {
  if (!path_.empty()) ::close(descriptor_);
}

void LogStream::write(std::string_view entry) {
  const std::lock_guard guard(lock_);
  std::size_t written = 0;
  while (written < entry.size()) {
    const ssize_t count = ::write(descriptor_, entry.data() + written, entry.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  if (written == 0 || written == entry.size() || path_.empty()) return;
  // Part of the entry reached the file: cut it off, so that the next entry starts a line.
  struct stat info {};
  if (::fstat(descriptor_, &info) == 0 && info.st_size >= static_cast<off_t>(written)) {
    // With 60 of 100 bytes written and the file now 1060 long, this cuts it back to 1000, where
    // O_APPEND puts the next entry.
    [[maybe_unused]] const int ignored = ::ftruncate(descriptor_, info.st_size - static_cast<off_t>(written));
  }
}

std::string LogStream::reopen() {
  if (path_.empty()) return {};
  // Opened before the lock is taken, so writers do not wait for it and a failure leaves the old
  // descriptor in use.
  const int fresh = openForAppending(path_);
  if (fresh < 0) return "cannot reopen the log '" + path_ + "': " + systemReason();
  const std::lock_guard guard(lock_);
  ::close(descriptor_);
  descriptor_ = fresh;
  return {};
}

}  // namespace tavrin::host::serve
