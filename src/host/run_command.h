#pragma once
// `tavrin-popup run`: serves one page.

#include <span>

#include "host/commands.h"

namespace tavrin::host {

// Parses, runs and ends the page; the response goes to standard output and a
// failure to standard error as the three-line report. Returns the exit status.
int runPageCommand(const Command& command, std::span<char* const> arguments);

}  // namespace tavrin::host
