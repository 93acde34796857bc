#include "host/commands.h"

#include "host/render_command.h"
#include "host/run_command.h"
#include "host/serve_command.h"

namespace tavrin::host {
namespace {

const DeclareCommand kCommands[] = {
    &declareRunCommand,
    &declareRenderCommand,
    &declareServeCommand,
};

}  // namespace

std::span<const DeclareCommand> commands() { return kCommands; }

}  // namespace tavrin::host
