#!/usr/bin/env bash
# Runs the browser tests of the client menu script with node's test runner.
# Without chromium (or node) they are skipped with exit code 77, except in CI
# (CI set), where a missing browser is a failure.
set -euo pipefail
cd "$(dirname "$0")"

missing() {
  if [ -n "${CI:-}" ]; then
    echo "browser tests: $1 is not installed (bash tests/browser/setup.sh installs it)" >&2
    exit 1
  fi
  echo "browser tests skipped: $1 is not installed (bash tests/browser/setup.sh installs it)"
  exit 77
}

command -v chromium >/dev/null 2>&1 || missing chromium
{ command -v node && command -v npm; } >/dev/null 2>&1 || missing "node or npm"
if [ -z "${TAVRIN_HOST:-}" ]; then
  echo "browser tests: TAVRIN_HOST must name the tavrin-popup program" >&2
  exit 1
fi

# Installs the locked test packages once, and again when the lock file changes;
# other runs need no network. They live under build/, out of the source tree,
# and the tests find them through NODE_PATH.
packages="$(cd ../.. && pwd)/build/node"
mkdir -p "$packages"
cp package.json package-lock.json "$packages/"
[ "$packages/node_modules/.package-lock.json" -nt package-lock.json ] ||
  npm ci --prefix "$packages" --no-audit --no-fund --prefer-offline
export NODE_PATH="$packages/node_modules"

exec node --test --test-concurrency=2
