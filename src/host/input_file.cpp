/*
 * Reads a whole file or standard input into a string, in binary and in chunks of 64 KiB, and drops
 * a leading UTF-8 byte-order mark from either source. Failures to open or read become HostError.
 */
#include "host/input_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "host/command_line.h"

namespace tavrin::host {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string readStream(std::FILE* stream, std::string_view name) {
  std::string bytes;
  char chunk[64 * 1024];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, count);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(stream)) throw HostError("cannot read '" + std::string(name) + "'");
  return bytes;
}

}  // namespace

std::string readInputFile(std::string_view path) {
  std::string bytes;
  if (path == "-") {
    bytes = readStream(stdin, "standard input");
  } else {
    const std::string name(path);
    // The deleter closes the file even when readStream throws, and is not run for a null pointer.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "rb"));
    if (!file)
      throw HostError("cannot open '" + name + "': " + std::error_code(errno, std::generic_category()).message());
    bytes = readStream(file.get(), name);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

}  // namespace tavrin::host
