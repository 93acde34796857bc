#pragma once
// What tells one version of a file from another, for the caches that keep what
// they made of a file until it changes.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::platform {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const;
};

// The identity of the file `status` describes.
FileIdentity identityOf(const struct stat& status);
// The identity of the file at `path` now; nothing when there is no such file.
std::optional<FileIdentity> identityOf(const std::string& path);

// File systems stamp modification times coarsely (a clock tick, or whole seconds
// on some), so a file changed twice within that time can keep the same identity.
// A cache keeps what it made of a file only once the file is settled: older than that.
bool isSettled(const FileIdentity& identity);

}  // namespace tavrin::platform
