#pragma once
// `tavrin-popup serve`: the page host as an HTTP server for a site.

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// Declares `serve [SITE_DIR]`: serves the site's pages and files until SIGINT or SIGTERM.
void declareServeCommand(CLI::App& program, const char* name, int& exitStatus);

}  // namespace tavrin::host
