#include "host/cli/run_command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/cli/exit_status.h"
#include "host/cli/output_options.h"
#include "host/cli/request_options.h"
#include "host/cli/site_options.h"
#include "host/pagerun/component_loader.h"
#include "host/pagerun/component_property_watch.h"
#include "host/pagerun/diagnostics_report.h"
#include "host/pagerun/head_first_sink.h"
#include "host/pagerun/host_errors.h"
#include "host/pagerun/input_file.h"
#include "host/pagerun/output_target.h"
#include "host/pagerun/page_run.h"
#include "host/pagerun/session_file.h"
#include "host/pagerun/site_page.h"
#include "platform/automation/page_abort.h"
#include "platform/xml/document_cache.h"

namespace tavrin::host {
namespace {

struct RunArguments {
  SiteOptions site;
  RequestOptions request;
  std::string page;
  std::uint64_t maxOutput = kDefaultMaxOutput;
  double scriptTimeout = 90;  // seconds
  std::string sessionFile;    // empty: the page's session lasts for the page alone
};

// The page's error report, after a note when the failure is the component's absence.
void reportFailure(const PageRunError& failure, const ComponentLoad& component) {
  if (!component && failure.error.number() == platform::errnum::kInvalidClassString) {
    std::fprintf(stderr, "tavrin-popup run: note: %s; pages cannot create %s\n",
                 unavailableComponent(component).c_str(), kComponentProgId);
  }
  std::fputs(failure.report().c_str(), stderr);
}

// A page is served from its own site: with no --root, the page's folder is the
// root; with no --url, the page's URL is its path below the root.
void takeDefaultsFromThePage(RunArguments& arguments, bool urlGiven) {
  if (arguments.page == "-") return;
  namespace fs = std::filesystem;
  const fs::path page = fs::absolute(arguments.page).lexically_normal();
  if (arguments.site.root.empty()) arguments.site.root = page.parent_path().string();
  if (urlGiven) return;
  const fs::path below = page.lexically_relative(fs::absolute(arguments.site.root).lexically_normal());
  const bool inside = !below.empty() && *below.begin() != "..";
  arguments.site.url = "/" + (inside ? below.generic_string() : page.filename().string());
}

int runCommand(const RunArguments& arguments) {
  // One page per process: a cached copy of its menu would only cost memory.
  platform::xml::setDocumentCacheLimit(0);
  const PageParseResult parsed =
      parsePage(readInputFile(arguments.page), sitePageLocation(arguments.site, arguments.page));
  // A page that does not create the component runs without it; see reportFailure.
  const ComponentLoad component = parsed ? loadComponentLibrary(arguments.site.componentLibrary) : ComponentLoad{};

  OutputTarget output("", arguments.maxOutput);
  // With --include-headers the body waits, within the output limit, until the page has fixed its head.
  HeadFirstSink headFirst(output.sink());
  platform::LimitedSink limitedHeadFirst(headFirst, arguments.maxOutput);
  platform::OutputSink& sink = arguments.request.includeHeaders ? limitedHeadFirst : output.sink();
  const platform::Page page = makeSitePage(arguments.site, sink, requestData(arguments.request));
  page.server->limitScriptTime(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(arguments.scriptTimeout)));
  if (!arguments.sessionFile.empty()) loadSessionFile(arguments.sessionFile, page.session->state());
  std::optional<PageRunError> failure;
  try {
    failure = runPage(parsed, page, {arguments.request.now, std::nullopt});
  } catch (const platform::PageAbort&) {
    output.keepWhatWentOut();
    throw;
  }
  if (!parsed) {
    std::fputs(failure->report().c_str(), stderr);
    return exitcode::kPageError;
  }
  // What the page wrote before its error is part of the response.
  output.finish();
  // Kept as the page left it, an error or not, as a server keeps a session.
  if (!arguments.sessionFile.empty()) saveSessionFile(arguments.sessionFile, page.session->state());
  if (failure) reportFailure(*failure, component);
  const std::string diagnostics = formatDiagnostics(*page.diagnostics, "tavrin-popup run", failure.has_value());
  std::fwrite(diagnostics.data(), 1, diagnostics.size(), stderr);
  if (failure) return exitcode::kPageError;
  return exitcode::kOk;
}

}  // namespace

void declareRunCommand(CLI::App& program, const char* name, int& exitStatus) {
  const auto arguments = std::make_shared<RunArguments>();
  CLI::App* command = program.add_subcommand(
      name, "Runs a classic server-side script page and writes the response to standard output.");
  command->add_option("PAGE", arguments->page, "the page file; - reads the page from standard input")->required();
  addSiteOptions(*command, arguments->site);
  addMaxOutputOption(*command, arguments->maxOutput);
  addRequestOptions(*command, arguments->request);
  command
      ->add_option("--session", arguments->sessionFile,
                   "a JSON file of the page's Session values: read before the page (a missing file is an empty "
                   "session) and written after it")
      ->type_name("FILE");
  command->add_option("--script-timeout", arguments->scriptTimeout, "how long the page may run (default: 90 seconds)")
      ->check(CLI::PositiveNumber)
      ->type_name("SECONDS");
  const CLI::Option* url = command->get_option("--url");
  const CLI::Option* userAgent = command->get_option("--user-agent");
  command->callback([arguments, url, userAgent, &exitStatus] {
    takeDefaultsFromThePage(*arguments, url->count() > 0);
    // --user-agent wins over a User-Agent header, which wins over the default.
    if (userAgent->count() == 0) {
      if (const auto header = headerValue(arguments->request, "User-Agent")) arguments->site.userAgent = *header;
    }
    exitStatus = runCommand(*arguments);
  });
}

}  // namespace tavrin::host
