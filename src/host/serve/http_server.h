#pragma once
// The server's life: the site opened, the port bound and announced, requests
// served by a fixed pool of threads until SIGINT or SIGTERM, then a graceful stop.

#include "host/serve/serve_options.h"

namespace tavrin::host::serve {

// Runs until stopped by a signal; returns the exit status (0 after a clean stop).
// A site or address that cannot be used throws HostError.
int runServer(const ServeOptions& options);

}  // namespace tavrin::host::serve
