#!/usr/bin/env bash
# Builds the host and component, then serves the example site's page, menu included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh demo
cmake --preset dev >/dev/null
cmake --build --preset dev --target tavrin-popup TavrinPopUp
mkdir -p build/demo
build/dev/src/tavrin-popup run examples/site/default.asp --root examples/site > build/demo/index.html
# The page includes the client script and stylesheet from its own folder.
cp build/dev/src/TavrinPopUp.js build/dev/src/TavrinPopUp.css build/demo/
echo "demo: page written to $(pwd)/build/demo/index.html (open it in a browser)"
