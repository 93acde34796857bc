#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include "platform/automation/page_abort.h"
#include "platform/files/regular_file.h"

namespace tavrin::platform {
namespace {

// Distinct names for the temporary files of one process, whatever thread asks.
std::string temporarySuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  return ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" + std::to_string(counter++);
}

constexpr int kCreateAttempts = 100;

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : given_(target.string()), target_(std::move(target)) {
  // A link is followed, so that the file it names is the one replaced, as writing in place would do.
  std::error_code ignored;
  if (std::filesystem::is_symlink(target_, ignored)) {
    std::filesystem::path resolved = std::filesystem::canonical(target_, ignored);
    if (!resolved.empty()) target_ = std::move(resolved);
  }
  // Renaming over a device or a FIFO would replace the node itself, not write to it.
  struct stat existing {};
  const bool replacing = ::stat(target_.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) failWith(notRegularFileError());
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  const std::string name = "." + target_.filename().string();
  for (int attempt = 0; attempt < kCreateAttempts && !file_; ++attempt) {
    temporary_ = folder / (name + temporarySuffix());
    // 0666 before the umask, as any new file; O_EXCL never reuses a file another writer holds.
    file_ = FileDescriptor(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file_ && errno != EEXIST) break;
  }
  if (!file_) {
    const int error = errno;
    temporary_.clear();
    fail(error);
  }
  // A file that is replaced keeps its permissions.
  if (replacing) ::fchmod(file_.get(), existing.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::commit() {
  // Data first on the disk, then the name: a crash between them leaves the old file.
  if (::fsync(file_.get()) != 0) fail(errno);
  if (::close(file_.release()) != 0) fail(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  temporary_.clear();
  // The rename itself is durable once the folder is synced; the file is in place whatever this gives.
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
}

void AtomicFile::fail(int error) { failWith(std::error_code(error, std::system_category())); }

void AtomicFile::failWith(const std::error_code& reason) {
  throw PageAbort(PageAbort::Reason::WriteFailed, "cannot write to " + quotedName() + ": " + reason.message());
}

}  // namespace tavrin::platform
