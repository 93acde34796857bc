#include "host/serve/log_stream.h"

namespace tavrin::host::serve {

LogStream::~LogStream() {
  if (owned_) std::fclose(stream_);
}

void LogStream::write(std::string_view entry) {
  const std::lock_guard guard(lock_);
  // A log that cannot be written must not stop the server; nothing else can be done about it.
  std::fwrite(entry.data(), 1, entry.size(), stream_);
  std::fflush(stream_);
}

}  // namespace tavrin::host::serve
