#!/usr/bin/env bash
# Builds the host and component, then renders the example page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target tavrin-popup TavrinPopUp
mkdir -p build/demo
build/dev/src/tavrin-popup run examples/site/default.asp --root examples/site > build/demo/default.html
echo "demo: page written to build/demo/default.html"
