#pragma once
// The cache of parsed XML files: a file that many pages load is parsed once
// for as long as it stays the same file, and each load gets its own copy of
// the tree, so pages share nothing and may change their documents.

#include <cstddef>
#include <string>

#include "platform/files/confined_file.h"
#include "platform/xml/parser.h"
#include "platform/xml/tree.h"

namespace tavrin::platform::xml {

inline constexpr std::size_t kDefaultDocumentCacheBytes = std::size_t{64} << 20;

// Loads the regular file at `path` (a native path) into `tree`, as parseFile
// does, from the cache when the file is still the one that was parsed: same
// device, inode, size and modification time to the nanosecond, looked at on
// every load. A file outside `root` (when it names a folder) is not opened. A
// file rewritten while it is parsed is parsed again; one that changes at every
// attempt throws PageAbort (FileChanging). Safe to call from many threads at once.
ParseResult loadFile(Tree& tree, const std::string& path, const FileRoot& root = {});

// The most memory that cached trees may take together; the least recently
// used go first. 0 turns the cache off and empties it.
void setDocumentCacheLimit(std::size_t bytes);
// The memory the cached trees take now.
std::size_t documentCacheBytes();

}  // namespace tavrin::platform::xml
