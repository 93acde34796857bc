/*
 * Runs a parsed page and returns its error, if it had one. A syntax error is returned at once,
 * before the page runs or is ended. Otherwise the interpreter runs inside runThenEndPage, and a
 * script failure takes precedence over an error from the ending. File numbers in errors become
 * URLs through the program's file table.
 */
#include "host/pagerun/page_run.h"

#include "host/pagerun/component_property_watch.h"
#include "host/pagerun/error_report.h"
#include "host/script/script_error.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/pagehost/page_ending.h"

namespace tavrin::host {
namespace {

// The fallback is static because a reference is returned; a file number outside the table gives an
// empty URL.
const std::string& urlOf(const PageProgram& program, std::uint32_t file) {
  static const std::string unknown;
  return file < program.files.size() ? program.files[file].virtualPath : unknown;
}

}  // namespace

std::string PageRunError::location() const { return line == 0 ? url : pageLocation(url, line); }

std::string PageRunError::report() const { return formatErrorReport(error, location()); }

PageRunError hostFailure(const std::string& description, const std::string& url) {
  return {{platform::errsource::kPageHost, scripterr::kUnexpected, description}, url, 0};
}

std::optional<PageRunError> runPage(const PageParseResult& parsed, const platform::Page& page,
                                    const PageRunOptions& options) {
  const PageProgram& program = parsed.program;
  if (!parsed) {
    const SyntaxError& syntax = *parsed.error;
    return PageRunError{syntax.toAutomationError(), urlOf(program, syntax.file), syntax.line};
  }
  const platform::DiagnosticsScope diagnostics(*page.diagnostics);
  // The component's properties are watched on every page, whoever runs it.
  static const ComponentPropertyWatch componentWatch;
  PageRunOptions watched = options;
  // A watch the caller supplied is kept; the options are copied because they come in as const.
  if (watched.watch == nullptr) watched.watch = &componentWatch;
  std::optional<PageFailure> failure;
  const std::optional<platform::AutomationError> ending = platform::runThenEndPage(page, [&] {
    try {
      failure = PageInterpreter(program, page, watched).run();
    } catch (const platform::PageAbort& end) {
      // An abort with reason End is a normal way for a page to stop, so `failure` stays empty;
      // other reasons are thrown on.
      if (end.reason() != platform::PageAbort::Reason::End) throw;
    }
  });
  // An error from the ending has no position of its own, so it is placed on the program's last
  // line, in file 0.
  if (ending && !failure) failure = PageFailure{*ending, program.lastLine, 0};
  // Reached for a failed page as well as for one that succeeded, so the head goes out before the
  // error is returned.
  page.response->sendHead();
  if (!failure) return std::nullopt;
  return PageRunError{failure->error, urlOf(program, failure->file), failure->line};
}

}  // namespace tavrin::host
