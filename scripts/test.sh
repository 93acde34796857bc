#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/check_layers.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
