#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every source the dev
# build compiles (build/dev/compile_commands.json) and exits non-zero when it
# finds anything. A regular expression narrows the files:
#   bash scripts/tidy.sh 'src/platform/'
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tidy
[ -f build/dev/compile_commands.json ] || cmake --preset dev >/dev/null
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
# run-clang-tidy asks for colour whatever the output is; the report is plain text.
run-clang-tidy -p build/dev -quiet -j "${TIDY_JOBS:-4}" "${1:-/(src|tests)/}" 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' >"$report" || true
findings="$(grep -c ': \(warning\|error\):' "$report" || true)"
if [ "$findings" -gt 0 ]; then
  grep -v '^clang-tidy-14 \|warnings generated\.$' "$report" || true
  echo "tidy: $findings findings" >&2
  exit 1
fi
echo "tidy: no findings"
