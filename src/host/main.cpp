// tavrin-popup: the command-line page host.
#include "host/commands.h"

int main(int argc, char** argv) { return tavrin::host::runCommandLine(argc, argv); }
