#pragma once
// The command-line option that bounds a command's page output.

#include <cstdint>

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// --max-output BYTES, with `limit` as its default.
void addMaxOutputOption(CLI::App& command, std::uint64_t& limit);

}  // namespace tavrin::host
