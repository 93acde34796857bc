/*
 * Holds the command table as one static constant array; commands() returns a view of it, valid for
 * the whole run.
 */
#include "host/cli/commands.h"

#include "host/cli/render_command.h"
#include "host/cli/run_command.h"
#include "host/cli/serve_command.h"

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
