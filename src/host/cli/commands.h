#pragma once
// The commands of tavrin-popup, from one static table.

#include <span>

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// Declares one command on the program's command line: its subcommand `name`, its
// own options and the action that runs when it is chosen, which sets `exitStatus`.
using DeclareCommand = void (*)(CLI::App& program, const char* name, int& exitStatus);

struct Command {
  const char* name;
  DeclareCommand declare;
};

// Every command, in the order the help lists them.
std::span<const Command> commands();

}  // namespace tavrin::host
