#!/usr/bin/env bash
# Runs bench/menu_interaction.js with the browser tests' locked packages and the
# system's chromium; arguments go to the script (--host, --loads).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v chromium >/dev/null 2>&1 || { echo "menu_interaction: chromium is not installed (bash scripts/setup.sh)" >&2; exit 1; }
packages="$PWD/build/node"
mkdir -p "$packages"
cp tests/browser/package.json tests/browser/package-lock.json "$packages/"
[ "$packages/node_modules/.package-lock.json" -nt tests/browser/package-lock.json ] ||
  npm ci --prefix "$packages" --no-audit --no-fund --prefer-offline
NODE_PATH="$packages/node_modules" exec node bench/menu_interaction.js "$@"
