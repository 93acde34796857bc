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

// How long a file must have stayed as it is before it counts as written: long
// enough for a writer between its truncation and its write even on a busy
// machine, short enough to go unnoticed by a visitor.
constexpr std::chrono::milliseconds kStillMoment{50};

}  // namespace

std::error_code fileChangingError() {
  static const ChangingCategory category;
  return {1, category};
}

bool stillSame(int descriptor, const FileIdentity& identity) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && identityOf(status) == identity;
}

bool heldStill(int descriptor, const FileIdentity& identity) {
  if (!stillSame(descriptor, identity)) return false;
  // A file emptied lately is, as a rule, one truncated by a writer that has yet
  // to write, and a writer on a busy machine may be held up there for longer
  // than any moment: it counts as a version once settled, as the caches count them.
  if (identity.size == 0) return isSettled(identity);
  const std::chrono::nanoseconds age =
      std::chrono::system_clock::now().time_since_epoch() - std::chrono::nanoseconds(identity.modifiedNanoseconds);
  if (age >= kStillMoment) return true;
  std::this_thread::sleep_for(age > std::chrono::nanoseconds(0) ? kStillMoment - age : kStillMoment);
  return stillSame(descriptor, identity);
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
    // The size is checked against the bytes too: a truncation shows in a read before the file's times move.
    if (file.bytes.size() == static_cast<std::size_t>(file.identity.size) && heldStill(descriptor, file.identity)) {
      return file;
    }
  }
  file.bytes.clear();
  file.error = fileChangingError();
  return file;
}

}  // namespace tavrin::platform
