#include "host/commands.h"

#include <exception>
#include <string>

#include "host/command_line.h"
#include "host/render_command.h"
#include "host/run_command.h"
#include "host/site_options.h"
#include "host/version.h"

namespace tavrin::host {
namespace {

constexpr std::string_view kProgram = "tavrin-popup";

const Command kCommands[] = {
    {"run", "PAGE|- [--root DIR] [--url VPATH] [--user-agent UA] [--component LIB]",
     "Serves a classic server-side script page and writes the response to standard output.", "", &runPageCommand},
    {"render",
     "SOURCE [--format xml|text] [--set NAME=VALUE]... [--separator S] [--page] [-o FILE] [--root DIR] "
     "[--url VPATH] [--user-agent UA] [--component LIB]",
     "Renders the menu of an XML or text menu file: the client script block and the menu bar.",
     "  --format xml|text  the menu file's format (default: xml for a name ending in .xml, else text)\n"
     "  --set NAME=VALUE   sets a property of the component before the menu is loaded; repeatable\n"
     "  --separator S      the field separator of a text menu file (default: the component's)\n"
     "  --page             writes a complete HTML document around the menu\n"
     "  -o FILE            writes to FILE, with the client script and stylesheet beside it\n"
     "                     (JsPath becomes \".\" unless --set gives it)\n",
     &renderMenuCommand},
};

void printOverview(std::FILE* stream) {
  std::fprintf(stream, "usage: %s COMMAND [ARGUMENTS]\n       %s --help | --version\n\ncommands:\n", kProgram.data(),
               kProgram.data());
  for (const Command& command : kCommands) {
    std::fprintf(stream, "  %-8.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::fprintf(stream, "\n'%s COMMAND --help' describes a command.\n", kProgram.data());
}

const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

std::span<const Command> commands() { return kCommands; }

void printUsage(std::FILE* stream, const Command& command) {
  std::fprintf(stream, "usage: %s %.*s %.*s\n", kProgram.data(), static_cast<int>(command.name.size()),
               command.name.data(), static_cast<int>(command.synopsis.size()), command.synopsis.data());
}

void printHelp(const Command& command) {
  printUsage(stdout, command);
  // Every command serves a page, so every command takes the site options.
  std::printf("\n%.*s\n\noptions:\n%.*s%s", static_cast<int>(command.summary.size()), command.summary.data(),
              static_cast<int>(command.options.size()), command.options.data(), kSiteOptionsHelp);
}

int runCommandLine(int argc, char** argv) {
  const std::span<char* const> arguments(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  if (arguments.empty()) {
    printOverview(stderr);
    return 2;
  }
  const std::string_view first = arguments[0];
  if (first == "--help" || first == "-h") {
    printOverview(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("%s\n", versionText());
    return 0;
  }
  const Command* command = findCommand(first);
  if (command == nullptr) {
    std::fprintf(stderr, "%s: unknown command '%s'\n", kProgram.data(), arguments[0]);
    printOverview(stderr);
    return 2;
  }
  try {
    return command->run(*command, arguments.subspan(1));
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s %s: %s\n", kProgram.data(), arguments[0], error.what());
    printUsage(stderr, *command);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s %s: %s\n", kProgram.data(), arguments[0], error.what());
    return 1;
  }
}

}  // namespace tavrin::host
