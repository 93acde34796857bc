#pragma once
// The cache of parsed XML files: a file that many pages load is parsed once
// for as long as it stays the same file, and every load of it shares that one
// tree, read only; a page that changes its document changes a copy of its own.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/files/confined_file.h"
#include "platform/xml/copy_on_write_tree.h"
#include "platform/xml/parser.h"

namespace tavrin::platform::xml {

inline constexpr std::size_t kDefaultDocumentCacheBytes = std::size_t{64} << 20;
// How long a load trusts what the last look at a cached file found, as a
// server's cache of open files does: the file system is not asked again sooner.
inline constexpr std::chrono::steady_clock::duration kDefaultDocumentRecheckInterval = std::chrono::seconds(1);

// Loads the regular file at `path` (a native path) into `tree`, as parseFile
// does, from the cache when the file is still the one that was parsed: same
// device, inode, size and modification time to the nanosecond. That is looked
// at when the same path under the same root was last found unchanged longer
// ago than the recheck interval, and at every load of a file not yet cached,
// so a load in between touches no file. A file outside `root` (when it names a
// folder) is not opened. A file rewritten while it is parsed is parsed again;
// one that changes at every attempt throws PageAbort (FileChanging). Safe to
// call from many threads at once.
ParseResult loadFile(CopyOnWriteTree& tree, const std::string& path, const FileRoot& root = {});

// The most memory that cached trees may take together; the least recently
// used go first. 0 turns the cache off and empties it.
void setDocumentCacheLimit(std::size_t bytes);
// The memory the cached trees take now.
std::size_t documentCacheBytes();
std::size_t documentCacheLimit();
// How long a cached file's identity is trusted (0: looked at on every load).
void setDocumentRecheckInterval(std::chrono::steady_clock::duration interval);
std::chrono::steady_clock::duration documentRecheckInterval();

}  // namespace tavrin::platform::xml
