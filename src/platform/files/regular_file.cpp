#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tavrin::platform {
namespace {

class NotRegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "regular file"; }
  std::string message(int) const override { return "not a regular file"; }
};

std::error_code lastSystemError() { return {errno, std::system_category()}; }

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

std::error_code notRegularFileError() {
  static const NotRegularFileCategory category;
  return {1, category};
}

RegularFile openRegularFile(std::string_view path) {
  RegularFile file;
  // The system would read the name only up to the NUL and open another file.
  if (path.find('\0') != std::string_view::npos) {
    file.error = std::make_error_code(std::errc::no_such_file_or_directory);
    return file;
  }
  const std::string name(path);
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  FileDescriptor descriptor(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!descriptor) {
    // A socket cannot be opened at all; say what it is rather than "No such device".
    struct stat status {};
    file.error = errno == ENXIO && ::stat(name.c_str(), &status) == 0 ? notRegularFileError() : lastSystemError();
    return file;
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) {
    file.error = lastSystemError();
    return file;
  }
  if (!S_ISREG(status.st_mode)) {
    file.error = notRegularFileError();
    return file;
  }
  const int flags = ::fcntl(descriptor.get(), F_GETFL);
  if (flags == -1 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    file.error = lastSystemError();
    return file;
  }
  file.descriptor = std::move(descriptor);
  return file;
}

std::size_t readSome(int descriptor, char* buffer, std::size_t size, std::error_code& error) {
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) {
      error = lastSystemError();
      return 0;
    }
  }
}

std::error_code readRest(int descriptor, std::string& bytes) {
  std::error_code error;
  // One allocation for a file whose size is known; the loop still reads to the real end.
  if (struct stat status{}; ::fstat(descriptor, &status) == 0 && status.st_size > 0) {
    bytes.reserve(bytes.size() + static_cast<std::size_t>(status.st_size) + 1);
  }
  for (;;) {
    // Reads into the room already reserved, so a file of known size is read without growing the text.
    const std::size_t start = bytes.size();
    const std::size_t room = bytes.capacity() > start ? bytes.capacity() - start : kReadChunk;
    bytes.resize(start + room);
    const std::size_t count = readSome(descriptor, bytes.data() + start, room, error);
    bytes.resize(start + count);
    if (count == 0) return error;
  }
}

}  // namespace tavrin::platform
