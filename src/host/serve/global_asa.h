#pragma once
// The site's global.asa: the procedures that run when the application and its
// sessions start and end. Read once, when the server starts.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/pagerun/page_run.h"

namespace tavrin::host::serve {

enum class SiteEvent { ApplicationStart, SessionStart, SessionEnd, ApplicationEnd };

// The page source of global.asa: one script block of the code of its
// <script runat="server"> blocks, everything else left out but its line ends,
// so that errors name the lines of the file and nothing is page text. Other server-side declarations
// (<object runat="server">) and script blocks in another language than the
// page language's throw HostError naming the line; so does a block that holds
// "%>", which the page language would read as its end.
std::string globalAsaSource(std::string_view text);

class GlobalAsa {
 public:
  // No global.asa: no events.
  GlobalAsa() = default;
  // Reads and parses `root`/global.asa if there is one; one that cannot be read
  // or parsed throws HostError with its error report.
  static GlobalAsa load(const std::filesystem::path& root);
  // The same from text, as the file at `root`/global.asa.
  static GlobalAsa parse(std::string_view text, const std::filesystem::path& root);

  bool has(SiteEvent event) const { return programs_[static_cast<std::size_t>(event)] != nullptr; }
  // Runs the event's procedure against `page`; nothing happens when global.asa has none.
  std::optional<PageRunError> run(SiteEvent event, const platform::Page& page, const PageRunOptions& options) const;

 private:
  std::array<std::shared_ptr<const PageParseResult>, 4> programs_;
};

}  // namespace tavrin::host::serve
