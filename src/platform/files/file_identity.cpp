/*
 * Identifies a file's state by device, inode, size and modification time, so that a changed file
 * can be told from an unchanged one without reading it. A hash over the same four values lets
 * identities serve as keys.
 */
#include "platform/files/file_identity.h"

#include <chrono>
#include <functional>

namespace tavrin::platform {
namespace {

constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

}  // namespace

std::size_t FileIdentityHash::operator()(const FileIdentity& identity) const {
  std::size_t hash = std::hash<std::int64_t>()(identity.modifiedNanoseconds);
  for (const auto part : {static_cast<std::size_t>(identity.device), static_cast<std::size_t>(identity.inode),
                          static_cast<std::size_t>(identity.size)}) {
    hash ^= part + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
  }
  return hash;
}

FileIdentity identityOf(const struct stat& status) {
  // Seconds are widened to 64 bits before multiplying: 3 s and 5 ns become 3000000005.
  return {status.st_dev, status.st_ino, status.st_size,
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat status {};
  // stat follows links, so a link gets the identity of its target.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

bool isSettled(const FileIdentity& identity) {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The comparison is strict: exactly two seconds after the change is not yet settled, nor is a
  // modification time in the future.
  return identity.modifiedNanoseconds + kSettleNanoseconds < now;
}

}  // namespace tavrin::platform
