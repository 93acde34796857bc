#pragma once
// The program's command line: the commands of the table, their help, and what
// a command line that cannot be used gets told.

namespace tavrin::host {

// Parses the command line, runs the chosen command and returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace tavrin::host
