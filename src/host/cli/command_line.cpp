#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/commands.h"
#include "host/cli/exit_status.h"
#include "host/cli/help_formatter.h"
#include "host/cli/version.h"
#include "host/pagerun/host_errors.h"
#include "platform/automation/page_abort.h"
#include "platform/text/nearest_name.h"

namespace tavrin::host {
namespace {

constexpr const char* kProgram = "tavrin-popup";

std::vector<CLI::App*> allCommands(CLI::App& program) {
  return program.get_subcommands([](const CLI::App*) { return true; });
}

// The command whose arguments were being read, or the program itself.
CLI::App& commandInUse(CLI::App& program) {
  const std::vector<CLI::App*> chosen = program.get_subcommands();
  return chosen.empty() ? program : *chosen.front();
}

std::string displayName(const CLI::App& program, const CLI::App& command) {
  return &command == &program ? kProgram : std::string(kProgram) + " " + command.get_name();
}

std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

std::string withSuggestion(std::string message, const std::string& given, const std::vector<std::string>& known) {
  if (const std::optional<std::string> nearest = platform::nearestName(given, known))
    message += "; did you mean '" + *nearest + "'?";
  return message;
}

// CLI11 lists every argument it could not place; the first one says what went wrong.
std::string describeExtraArgument(CLI::App& program, CLI::App& command, const CLI::ParseError& error) {
  const std::vector<std::string> extras = command.remaining();
  if (extras.empty()) return error.what();
  for (const std::string& extra : extras) {
    if (extra.size() > 1 && extra.front() == '-') {
      const std::string name = extra.substr(0, extra.find('='));
      return withSuggestion("unknown option '" + name + "'", name, optionNames(command));
    }
  }
  if (&command == &program) {
    std::vector<std::string> names;
    for (const CLI::App* known : allCommands(program)) names.push_back(known->get_name());
    return withSuggestion("unknown command '" + extras.front() + "'", extras.front(), names);
  }
  return "unexpected argument '" + extras.front() + "'";
}

void reportUsageError(CLI::App& program, const CLI::ParseError& error) {
  CLI::App& command = commandInUse(program);
  const std::string name = displayName(program, command);
  const bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr || !command.remaining().empty();
  const std::string message = extras ? describeExtraArgument(program, command, error) : error.what();
  std::fprintf(stderr, "%s: %s\n%s", name.c_str(), message.c_str(), HelpFormatter().make_usage(&command, name).c_str());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", name.c_str());
}

void reportFailure(CLI::App& program, const std::exception& error) {
  std::fprintf(stderr, "%s: %s\n", displayName(program, commandInUse(program)).c_str(), error.what());
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App program(
      "Runs and serves classic server-side script pages, and renders menu files, with the TavrinPopUp component.",
      kProgram);
  program.formatter(std::make_shared<HelpFormatter>());
  program.require_subcommand(1);
  program.set_version_flag("--version", versionText());
  int exitStatus = exitcode::kOk;
  // A command line that starts with a command's name belongs to that command alone: no
  // second command can follow it. The others, whose options take start-up time to
  // declare, are then left out; the overview help and a misspelt command see them all.
  const std::string_view first = argc > 1 ? argv[1] : "";
  const bool named = std::ranges::any_of(commands(), [first](const Command& command) { return command.name == first; });
  for (const Command& command : commands()) {
    if (!named || command.name == first) command.declare(program, command.name, exitStatus);
  }
  for (CLI::App* command : allCommands(program)) {
    command->set_version_flag("--version", versionText());
    command->footer(kExitStatusHelp);
    command->group("Commands");
  }
  program.footer(std::string("'") + kProgram + " COMMAND --help' describes a command.\n\n" + kExitStatusHelp);

  try {
    program.parse(argc, argv);
    return exitStatus;
  } catch (const CLI::CallForHelp&) {
    std::fputs(program.help().c_str(), stdout);
    return exitcode::kOk;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return exitcode::kOk;
  } catch (const CLI::ParseError& error) {
    if (&commandInUse(program) == &program && program.remaining().empty() &&
        dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
      // No command at all: the overview says which there are.
      std::fprintf(stderr, "%s: no command given\n%s", kProgram, program.help().c_str());
    } else {
      reportUsageError(program, error);
    }
    return exitcode::kUsage;
  } catch (const UsageError& error) {
    reportFailure(program, error);
    return exitcode::kUsage;
  } catch (const OutputError& error) {
    reportFailure(program, error);
    return exitcode::kOutput;
  } catch (const HostError& error) {
    reportFailure(program, error);
    return exitcode::kPageError;
  } catch (const platform::PageAbort& abort) {
    // The output failed or grew past its limit: whatever the page's error handling, it ended there.
    reportFailure(program, abort);
    return exitcode::kOutput;
  } catch (const std::exception& error) {
    // Out of memory, or a fault no layer expected: still one line and the page's status, never an abort.
    reportFailure(program, error);
    return exitcode::kPageError;
  }
}

}  // namespace tavrin::host
