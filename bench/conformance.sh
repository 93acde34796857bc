#!/usr/bin/env bash
# The page language against an outside conformance suite of the classic page-script
# language, run chunk by chunk through the built host. Prints the suite runner's
# per-file totals and its last line, "N passed, M failed". A figure, not a gate: the
# suite and its runner stay outside this tree.
#   bash bench/conformance.sh [--keep DIR]
# CONFORMANCE_DIR names the folder of the suite's runner (default: ../shared/conformance
# beside the checkout); HOST the tavrin-popup to measure (default: build/dev's, built first).
set -euo pipefail
cd "$(dirname "$0")/.."
suite=${CONFORMANCE_DIR:-../shared/conformance}
runner=$suite/wine_vbs.py
if [[ ! -f $runner ]]; then
  echo "no conformance runner at $runner (set CONFORMANCE_DIR)" >&2
  exit 2
fi
host=${HOST:-build/dev/src/tavrin-popup}
if [[ -z ${HOST:-} ]]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target tavrin-popup >/dev/null
fi
python3 "$runner" --host "$host" --quiet "$@"
