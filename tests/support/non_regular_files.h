#pragma once
// Paths that name no regular file: a device, a FIFO nobody writes, a listening
// socket, a folder, and a path that holds a NUL before the name of a real file's twin.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tavrin::test_support {

struct NonRegularPath {
  const char* label;
  std::string path;
};

// Made in `folder`, removed with it. The NUL path is `real` followed by NUL and
// more text: read up to the NUL it would name `real`, which exists.
class NonRegularFiles {
 public:
  explicit NonRegularFiles(const std::filesystem::path& folder, const std::string& real)
      : fifo_((folder / "fifo").string()), socketPath_((folder / "socket").string()) {
    std::filesystem::create_directories(folder);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    // Without them the cases would test nothing: better to stop at once.
    const bool made = ::mkfifo(fifo_.c_str(), 0600) == 0 && socket_ >= 0 &&
                      ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(socket_, 1) == 0;
    if (!made) {
      const int error = errno;
      if (socket_ >= 0) ::close(socket_);
      throw std::system_error(error, std::generic_category(),
                              "cannot make the non-regular files in " + folder.string());
    }
    paths_ = {{"character device", "/dev/zero"},
              {"FIFO without a writer", fifo_},
              {"socket", socketPath_},
              {"folder", folder.string()},
              {"NUL inside the path", real + std::string(1, '\0') + ".more"}};
  }
  ~NonRegularFiles() { ::close(socket_); }
  NonRegularFiles(const NonRegularFiles&) = delete;
  NonRegularFiles& operator=(const NonRegularFiles&) = delete;

  const std::vector<NonRegularPath>& paths() const { return paths_; }
  // Everything but the NUL path: what a reader must refuse as no regular file.
  std::vector<NonRegularPath> nonRegular() const { return {paths_.begin(), paths_.end() - 1}; }
  const NonRegularPath& nulPath() const { return paths_.back(); }

 private:
  std::string fifo_;
  std::string socketPath_;
  int socket_ = -1;
  std::vector<NonRegularPath> paths_;
};

}  // namespace tavrin::test_support
