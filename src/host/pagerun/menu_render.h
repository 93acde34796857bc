#pragma once
// One menu file rendered on a page of its own: the component created, its
// properties set, the menu loaded, the script block and the menu bar written.

#include <memory>
#include <optional>
#include <string>

#include "host/pagerun/render_arguments.h"
#include "platform/automation/error.h"
#include "platform/pagehost/page.h"

namespace tavrin::host {

struct RenderFailure {
  platform::AutomationError error;
  std::string location;                      // which part of the command line the failing step came from
  const PropertySetting* setting = nullptr;  // the --set that failed, if it was one
};

struct RenderedMenu {
  std::optional<RenderFailure> failure;
  std::shared_ptr<const platform::PageDiagnostics> diagnostics;  // what the page's layers told about it
};

// Writes insertJS and insertMenu to `sink`, running the steps in order until
// one fails; the page is ended in any case.
RenderedMenu renderMenu(const RenderArguments& arguments, platform::OutputSink& sink);

}  // namespace tavrin::host
