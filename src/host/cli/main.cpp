// tavrin-popup: the command-line page host.
#include <csignal>

#include "host/cli/command_line.h"

int main(int argc, char** argv) {
  // A reader that goes away must end the page with a report and status 3, not kill
  // the host unreported: the write then fails with EPIPE like any other write.
  std::signal(SIGPIPE, SIG_IGN);
  return tavrin::host::runCommandLine(argc, argv);
}
