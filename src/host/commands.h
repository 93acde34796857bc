#pragma once
// The subcommands of tavrin-popup, from one static table.

#include <cstdio>
#include <span>
#include <string_view>

namespace tavrin::host {

struct Command {
  std::string_view name;
  std::string_view synopsis;  // the arguments, as usage lines show them
  std::string_view summary;   // one line
  std::string_view options;   // its own option lines for the help, before the site options
  int (*run)(const Command& command, std::span<char* const> arguments);  // the exit status
};

// Every subcommand, in the order the help lists them.
std::span<const Command> commands();

// "usage: tavrin-popup NAME SYNOPSIS".
void printUsage(std::FILE* stream, const Command& command);
// The usage line, the summary and the options.
void printHelp(const Command& command);

// The whole command line; what main returns.
int runCommandLine(int argc, char** argv);

}  // namespace tavrin::host
