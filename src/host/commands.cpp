/*
 * Keeps the subcommands in one static table and hands out a view of it, which stays valid for the
 * whole run.
 */
#include "host/commands.h"

#include "host/render_command.h"
#include "host/run_command.h"
#include "host/serve_command.h"

namespace tavrin::host {
namespace {

const Command kCommands[] = {
    {"run", &declareRunCommand},
    {"render", &declareRenderCommand},
    {"serve", &declareServeCommand},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace tavrin::host
