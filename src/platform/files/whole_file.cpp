#include "platform/files/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/files/regular_file.h"

namespace tavrin::platform {
namespace {

class ChangingCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "changing file"; }
  std::string message(int) const override { return "it kept changing while it was read"; }
};

}  // namespace

std::error_code fileChangingError() {
  static const ChangingCategory category;
  return {1, category};
}

bool stillSame(int descriptor, const FileIdentity& identity) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && identityOf(status) == identity;
}

void pauseBeforeRereading(int attempt) {
  // A writer that truncates and writes again is done within milliseconds, as a rule.
  std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
}

WholeFile readWholeFile(int descriptor) {
  WholeFile file;
  for (int attempt = 0; attempt < kWholeFileAttempts; ++attempt) {
    if (attempt > 0) pauseBeforeRereading(attempt);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) {
      file.error = {errno, std::system_category()};
      return file;
    }
    file.identity = identityOf(status);
    file.bytes.clear();
    if ((file.error = readRest(descriptor, file.bytes))) return file;
    if (stillSame(descriptor, file.identity)) return file;
  }
  file.bytes.clear();
  file.error = fileChangingError();
  return file;
}

}  // namespace tavrin::platform
