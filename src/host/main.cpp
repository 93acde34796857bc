// tavrin-popup: the command-line page host.
#include "host/command_line.h"

int main(int argc, char** argv) { return tavrin::host::runCommandLine(argc, argv); }
