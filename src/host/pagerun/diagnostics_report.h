#pragma once
// A page's diagnostics as lines for a host to show after the page's own error report.

#include <string>
#include <string_view>

#include "platform/automation/page_diagnostics.h"

namespace tavrin::host {

// The option of the command-line host that changes what a diagnostic is about,
// as a clause to add to it; empty when none does.
std::string commandLineHint(platform::PageDiagnostics::Topic topic);

// What a host adds to a diagnostic about `topic`: commandLineHint, or a server's own.
using DiagnosticHint = std::string (*)(platform::PageDiagnostics::Topic topic);

// One line per entry, each "<command>: ...", warnings and notes marked so;
// the details only when the page failed, since they explain its failure.
std::string formatDiagnostics(const platform::PageDiagnostics& diagnostics, std::string_view command, bool pageFailed,
                              DiagnosticHint hint = &commandLineHint);

}  // namespace tavrin::host
