/*
 * Declares the run subcommand and serves one page with it. The page is read and parsed first, and
 * a syntax error ends the run there; otherwise the component library is loaded, the page is served
 * into a sink over standard output, and the sink is flushed before anything is reported. A page
 * failure decides the exit status ahead of a failed write.
 */
#include "host/run_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/component_loader.h"
#include "host/diagnostics_report.h"
#include "host/error_report.h"
#include "host/exit_codes.h"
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

void reportFailure(const platform::AutomationError& error, const std::string& location,
                   const ComponentLoad& component) {
  // The note is added only if both hold: the library did not load and the script named an unknown
  // class. A page that fails for another reason is not blamed on the library.
  if (!component && error.number() == platform::errnum::kInvalidClassString) {
    std::fprintf(stderr, "tavrin-popup: note: the component library %s could not be loaded (%s), so %s is unknown\n",
                 component.library.c_str(), component.failure.c_str(), kComponentProgId);
  }
  std::fputs(formatErrorReport(error, location).c_str(), stderr);
}

int runPage(const RunArguments& arguments) {
  // Parsing comes before the library is loaded and the page objects are made, so a syntax error
  // produces no output on standard output.
  const PageParseResult page = parsePage(readInputFile(arguments.page));
  if (!page) {
    std::fputs(
        formatErrorReport(page.error->toAutomationError(), pageLocation(arguments.site.url, page.error->line)).c_str(),
        stderr);
    return exitcode::kPageError;
  }
  // A page that does not create the component runs without it; see reportFailure.
  const ComponentLoad component = loadComponentLibrary(arguments.site.componentLibrary);

  // Declared before sitePage, which is given a reference to it, and so destroyed after it.
  StreamSink output(stdout);
  const platform::Page sitePage = makeSitePage(arguments.site, output);
  std::optional<PageFailure> failure;
  {
    // The scope covers the serving alone and is closed before the flush and the printing that
    // follow.
    const platform::DiagnosticsScope diagnostics(*sitePage.diagnostics);
    failure = servePage(page.program, sitePage);
  }
  // Flushed before the error report, so the part of the page written up to the failure goes out
  // ahead of it. The result is only kept here, since a page failure has to be reported first.
  const bool written = output.flush();
  if (failure) reportFailure(failure->error, pageLocation(arguments.site.url, failure->line), component);
  printDiagnostics(*sitePage.diagnostics, "tavrin-popup run", failure.has_value());
  if (failure) return exitcode::kPageError;
  if (!written) throw OutputError("cannot write the page to standard output");
  return exitcode::kOk;
}

}  // namespace

void declareRunCommand(CLI::App& program, int& exitStatus) {
  // Shared with the callback, because parsing fills the arguments after this function has
  // returned.
  const auto arguments = std::make_shared<RunArguments>();
  CLI::App* command = program.add_subcommand(
      "run", "Serves a classic server-side script page and writes the response to standard output.");
  command->add_option("PAGE", arguments->page, "the page file; - reads the page from standard input")->required();
  addSiteOptions(*command, arguments->site);
  // exitStatus is held by reference and has to live until the command line has been parsed.
  command->callback([arguments, &exitStatus] { exitStatus = runPage(*arguments); });
}

}  // namespace tavrin::host
