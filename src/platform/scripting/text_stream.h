#pragma once
// The text stream of the file-system object: a file opened for reading (read
// whole and decoded to UTF-8 when opened) or for writing (UTF-8, written through
// as the page writes).
//
// Reading: `Read(n)` (characters), `ReadLine` (the line end, CR LF, LF or CR, is
// dropped), `ReadAll`, `Skip(n)`, `SkipLine`, `AtEndOfStream`, `AtEndOfLine`.
// Writing: `Write(text)`, `WriteLine([text])` (ends it in CR LF),
// `WriteBlankLines(n)`. Both: `Line` and `Column` (from 1), `Close`.

#include <string>

#include "platform/automation/value.h"
#include "platform/files/file_descriptor.h"

namespace tavrin::platform {

// A stream over `text`, the whole file as UTF-8; `path` names it in messages.
ObjectRef openReadingStream(std::string path, std::string text);

// A stream that writes to `file`, open for writing at its end.
ObjectRef openWritingStream(std::string path, FileDescriptor file);

}  // namespace tavrin::platform
