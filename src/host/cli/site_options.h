#pragma once
// The command-line options of every command that serves a page of a site.

#include <string>

#include "host/pagerun/site_page.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// --component: the library a command creates the component from.
void addComponentLibraryOption(CLI::App& command, std::string& library);

// --user-agent and --component: what every command that creates the component takes.
void addComponentOptions(CLI::App& command, SiteOptions& options);
// --root and --url as well: for a command that serves a page of a site.
void addSiteOptions(CLI::App& command, SiteOptions& options);

}  // namespace tavrin::host
