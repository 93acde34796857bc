#pragma once
// Reading a whole file that another process may be rewriting in place, so that
// what is read is one version of it, never the start of one and the end of another.

#include <string>
#include <system_error>

#include "platform/files/file_identity.h"

namespace tavrin::platform {

// One version of a file, or why none could be read.
struct WholeFile {
  std::string bytes;
  FileIdentity identity;  // taken before the read, and found the same after it
  std::error_code error;
};

// How often a file that changes during its read is read again before the reader gives up.
inline constexpr int kWholeFileAttempts = 4;

// The error of a file that changed during each of its reads.
std::error_code fileChangingError();

// Reads the regular file open at `descriptor` from its start. When the file
// did not hold still through the read (see heldStill), it is read again, a
// moment later, until kWholeFileAttempts reads have seen it change: then error is fileChangingError().
WholeFile readWholeFile(int descriptor);

// Whether the file open at `descriptor` still has `identity`.
bool stillSame(int descriptor, const FileIdentity& identity);

// Whether the file still has `identity` and has had it for a moment (50 ms
// since its modification time, waited for if need be; for an empty file, until
// it is settled, see isSettled): a writer that truncates a file and writes it
// again leaves it empty or half written for an instant, and a read in that
// instant sees no change during itself. For readers that read in their own way.
bool heldStill(int descriptor, const FileIdentity& identity);

// Waits before the next attempt of a reader that saw its file change: longer each time.
void pauseBeforeRereading(int attempt);

}  // namespace tavrin::platform
