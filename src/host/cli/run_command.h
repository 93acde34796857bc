#pragma once
// `tavrin-popup run`: serves one page.

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// Declares `run PAGE`: parses, runs and ends the page; the response goes to
// standard output and a failure to standard error as the three-line report.
void declareRunCommand(CLI::App& program, const char* name, int& exitStatus);

}  // namespace tavrin::host
