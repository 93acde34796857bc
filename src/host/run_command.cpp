#include "host/run_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "host/component_loader.h"
#include "host/error_report.h"
#include "host/input_file.h"
#include "host/page_interpreter.h"
#include "host/page_parser.h"
#include "host/site_options.h"
#include "host/stream_sink.h"

namespace tavrin::host {
namespace {

struct RunArguments {
  SiteOptions site;
  std::string page;
};

// Nothing when the command asks for its help.
std::optional<RunArguments> parseRunArguments(std::span<char* const> arguments) {
  RunArguments parsed;
  bool pageGiven = false;
  ArgumentCursor cursor(arguments);
  while (!cursor.done()) {
    if (cursor.takeFlag("--help")) return std::nullopt;
    if (takeSiteOption(cursor, parsed.site)) continue;
    if (const std::optional<std::string_view> page = cursor.takePositional()) {
      if (pageGiven) throw UsageError("more than one page given");
      parsed.page = *page;
      pageGiven = true;
      continue;
    }
    throw UsageError("unknown option '" + std::string(cursor.current()) + "'");
  }
  if (!pageGiven) throw UsageError("no page given");
  return parsed;
}

void reportFailure(const platform::AutomationError& error, const std::string& location,
                   const ComponentLoad& component) {
  if (!component && error.number() == platform::errnum::kInvalidClassString) {
    std::fprintf(stderr, "tavrin-popup: note: the component library %s could not be loaded (%s), so %s is unknown\n",
                 component.library.c_str(), component.failure.c_str(), kComponentProgId);
  }
  std::fputs(formatErrorReport(error, location).c_str(), stderr);
}

}  // namespace

int runPageCommand(const Command& command, std::span<char* const> arguments) {
  const std::optional<RunArguments> parsed = parseRunArguments(arguments);
  if (!parsed) {
    printHelp(command);
    return 0;
  }
  const PageParseResult page = parsePage(readInputFile(parsed->page));
  if (!page) {
    std::fputs(
        formatErrorReport(page.error->toAutomationError(), pageLocation(parsed->site.url, page.error->line)).c_str(),
        stderr);
    return 1;
  }
  // A page that does not create the component runs without it; see reportFailure.
  const ComponentLoad component = loadComponentLibrary(parsed->site.componentLibrary);

  StreamSink output(stdout);
  const std::optional<PageFailure> failure = servePage(page.program, makeSitePage(parsed->site, output));
  const bool written = output.flush();
  if (failure) {
    reportFailure(failure->error, pageLocation(parsed->site.url, failure->line), component);
    return 1;
  }
  if (!written) throw HostError("cannot write the page to standard output");
  return 0;
}

}  // namespace tavrin::host
