#include "host/pagerun/page_run.h"

#include "host/pagerun/error_report.h"
#include "host/script/script_error.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/pagehost/page_ending.h"

namespace tavrin::host {
namespace {

const std::string& urlOf(const PageProgram& program, std::uint32_t file) {
  static const std::string unknown;
  return file < program.files.size() ? program.files[file].virtualPath : unknown;
}

}  // namespace

std::string PageError::location() const { return line == 0 ? url : pageLocation(url, line); }

std::string PageError::report() const { return formatErrorReport(error, location()); }

PageError hostFailure(const std::string& description, const std::string& url) {
  return {{platform::errsource::kPageHost, scripterr::kUnexpected, description}, url, 0};
}

std::optional<PageError> runPage(const PageParseResult& parsed, const platform::Page& page,
                                 const PageRunOptions& options) {
  const PageProgram& program = parsed.program;
  if (!parsed) {
    const SyntaxError& syntax = *parsed.error;
    return PageError{syntax.toAutomationError(), urlOf(program, syntax.file), syntax.line};
  }
  const platform::DiagnosticsScope diagnostics(*page.diagnostics);
  std::optional<PageFailure> failure;
  const std::optional<platform::AutomationError> ending = platform::runThenEndPage(page, [&] {
    try {
      failure = PageInterpreter(program, page, options).run();
    } catch (const platform::PageAbort& end) {
      if (end.reason() != platform::PageAbort::Reason::End) throw;
    }
  });
  if (ending && !failure) failure = PageFailure{*ending, program.lastLine, 0};
  page.response->sendHead();
  if (!failure) return std::nullopt;
  return PageError{failure->error, urlOf(program, failure->file), failure->line};
}

}  // namespace tavrin::host
