#pragma once
// Writing a command's finished output: to standard output, or to a file.

#include <filesystem>
#include <string_view>

namespace tavrin::host {

// The bytes as they are; OutputError when the stream refuses them.
void writeStandardOutput(std::string_view bytes);

// Replaces `file` with the bytes, creating its folder; OutputError on failure.
void writeOutputFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tavrin::host
