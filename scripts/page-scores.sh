#!/usr/bin/env bash
# Prints the Lighthouse scores of the example site's pages and of the render --page
# output; exits non-zero unless accessibility, best practices and SEO are all 100.
# Needs a built host (cmake --build --preset dev) and Debian's chromium.
#   bash scripts/page-scores.sh
set -euo pipefail
cd "$(dirname "$0")/.."
packages="$PWD/build/lighthouse"
mkdir -p "$packages"
cp tests/lighthouse/package.json tests/lighthouse/package-lock.json "$packages/"
[ "$packages/node_modules/.package-lock.json" -nt tests/lighthouse/package-lock.json ] ||
  npm ci --prefix "$packages" --no-audit --no-fund --ignore-scripts
NODE_PATH="$packages/node_modules" exec node tests/lighthouse/score.js
