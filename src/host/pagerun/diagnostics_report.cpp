/*
 * Turns the entries of a page's diagnostics into text, one line for each entry kept, and lets the
 * hint function passed in add a closing clause to it.
 */
#include "host/pagerun/diagnostics_report.h"

namespace tavrin::host {

std::string commandLineHint(platform::PageDiagnostics::Topic topic) {
  using Topic = platform::PageDiagnostics::Topic;
  switch (topic) {
    case Topic::LineEnds: return ", or have tavrin-popup render convert it as it reads it: --line-ends lf";
    case Topic::BrowserGate: return "; --user-agent gives the page another browser";
    case Topic::General: return {};
  }
  return {};  // unreachable: every topic is handled above
}

std::string formatDiagnostics(const platform::PageDiagnostics& diagnostics, std::string_view command, bool pageFailed,
                              DiagnosticHint hint) {
  using Kind = platform::PageDiagnostics::Kind;
  std::string lines;
  for (const platform::PageDiagnostics::Entry& entry : diagnostics.entries()) {
    if (entry.kind == Kind::Detail && !pageFailed) continue;
    // A detail falls through to the empty mark: for the command "render" a note reads "render:
    // note: ..." and a detail "render: ...".
    const char* mark = entry.kind == Kind::Warning ? "warning: " : entry.kind == Kind::Note ? "note: " : "";
    // The hint follows the entry's text directly, so it must bring its own separator, as the ",
    // or" and "; " of commandLineHint do.
    lines += std::string(command) + ": " + mark + entry.text + hint(entry.topic) + "\n";
  }
  return lines;
}

}  // namespace tavrin::host
