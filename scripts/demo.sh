#!/usr/bin/env bash
# Builds the host and component, then serves the example site over HTTP and
# prints the URL to open (Ctrl-C ends it). With --static it writes the site's
# page, menu included, to build/demo/index.html instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh demo
cmake --preset dev >/dev/null
cmake --build --preset dev --target tavrin-popup TavrinPopUp
if [ "${1:-}" = "--static" ]; then
  mkdir -p build/demo
  build/dev/src/tavrin-popup run examples/site/default.asp --root examples/site > build/demo/index.html
  # The page includes the client script and stylesheet from its own folder.
  cp build/dev/src/TavrinPopUp.js build/dev/src/TavrinPopUp.css build/demo/
  echo "demo: page written to $(pwd)/build/demo/index.html (open it in a browser)"
  exit 0
fi
# The example pages name the client files beside themselves, at the site's top:
# the installed ones answer there. The first line printed is the URL to open.
exec build/dev/src/tavrin-popup serve examples/site --port "${PORT:-8080}" --client-files /
