#pragma once
// `tavrin-popup render`: the component's menu for one menu file, without a page script.

#include <span>

#include "host/commands.h"

namespace tavrin::host {

// Creates the component through the library's exports, applies the --set
// properties, loads SOURCE and writes insertJS and insertMenu, optionally as a
// whole HTML document with the client files beside it. Returns the exit status.
int renderMenuCommand(const Command& command, std::span<char* const> arguments);

}  // namespace tavrin::host
