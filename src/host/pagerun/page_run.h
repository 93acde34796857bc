#pragma once
// Running one page from its parsed program to its end: the one way the run
// command, the server and the tests run a page.

#include <cstddef>
#include <optional>
#include <string>

#include "host/script/interpreter.h"
#include "host/script/program_parser.h"
#include "platform/automation/error.h"
#include "platform/pagehost/page.h"

namespace tavrin::host {

// What stopped a page, and where.
struct PageRunError {
  platform::AutomationError error;
  std::string url;       // the virtual path of the file that failed
  std::size_t line = 0;  // 0: a failure of the host around the page, not of one of its lines

  // "<url>, line <n>", or the URL alone for a failure of the host.
  std::string location() const;
  // The three-line error report.
  std::string report() const;
};

// A failure of the host while it served the page at `url` (its output, its time, its memory).
PageRunError hostFailure(const std::string& description, const std::string& url);

// Runs the parsed page against the host objects of `page`, with its diagnostics
// recorded on the page, then ends the page (OnEndPage of every object its server
// created) whatever ended its script. A syntax error is returned without running
// anything; Response.End is no failure. PageAbort for output that failed or grew
// past its limit, or for a page past its deadline, passes on once the page has ended.
std::optional<PageRunError> runPage(const PageParseResult& parsed, const platform::Page& page,
                                 const PageRunOptions& options = {});

}  // namespace tavrin::host
