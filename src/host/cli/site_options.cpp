/*
 * Registers the shared options on a CLI11 command in three layers: addSiteOptions adds two options
 * and calls addComponentOptions, which adds one and calls addComponentLibraryOption. A command
 * calls only the widest layer it needs, because CLI11 throws when the same option name is added
 * twice. The strings are bound by reference and filled during parsing, so they must outlive it.
 */
#include "host/cli/site_options.h"

#include <CLI/CLI.hpp>

namespace tavrin::host {

void addComponentLibraryOption(CLI::App& command, std::string& library) {
  command.add_option("--component", library, "the component library (default: the one installed beside the host)")
      ->type_name("LIB");
}

void addComponentOptions(CLI::App& command, SiteOptions& options) {
  command
      .add_option("--user-agent", options.userAgent,
                  "the browser's user agent (default: Internet Explorer 6 on Windows)")
      ->type_name("UA");
  addComponentLibraryOption(command, options.componentLibrary);
}

void addSiteOptions(CLI::App& command, SiteOptions& options) {
  command
      .add_option("--root", options.root,
                  "the site's document root (default: the page's folder; for - the current folder)")
      ->type_name("DIR");
  command
      .add_option("--url", options.url,
                  "the page's virtual path, base of relative paths (default: the page's path below the root; for - "
                  "/default.asp)")
      ->type_name("VPATH");
  addComponentOptions(command, options);
}

}  // namespace tavrin::host
