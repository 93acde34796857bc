/*
 * Writes finished output in one go, to standard output or to a file, and turns a failure into
 * OutputError. Buffered bytes may be refused only when they are flushed, so the results of flush
 * and fclose count as much as that of the write.
 */
#include "host/output_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "host/exit_codes.h"
#include "host/stream_sink.h"

namespace tavrin::host {
namespace {

std::string systemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

void writeStandardOutput(std::string_view bytes) {
  StreamSink standardOutput(stdout);
  standardOutput.write(bytes);
  if (!standardOutput.flush()) throw OutputError("cannot write to standard output");
}

void writeOutputFile(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ignored;  // a folder that cannot be made shows when the file is opened
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr) throw OutputError("cannot write '" + file.string() + "': " + systemReason(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  // Saved here because fclose may overwrite errno.
  const int writeError = errno;
  // fclose stands first in the condition so that the stream is closed after a short write too. The
  // reason comes from fclose if all bytes were accepted, otherwise from the saved write error.
  if (std::fclose(stream) != 0 || !written) {
    throw OutputError("cannot write '" + file.string() + "': " + systemReason(written ? errno : writeError));
  }
}

}  // namespace tavrin::host
