#!/usr/bin/env bash
# Checks beyond the normal build: the whole test suite under the address and
# undefined-behaviour sanitizers, the code that parallel pages share under the
# thread sanitizer, two servers behind nginx, the Debian package unpacked and run,
# then every fuzz target replays its seeds and runs for a while (60 seconds each
# unless a number of seconds is given).
# Inputs that fail a fuzz target are kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="$(nproc)"

bash scripts/setup.sh ci package

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

cmake --preset dev
cmake --build --preset dev -j "$jobs" --target tavrin-popup TavrinPopUp
bash scripts/nginx-check.sh

bash scripts/package-check.sh

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
for target in xml_menu text_menu page_parser request_target http_session; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  scratch="build/fuzz/corpus/$target"
  mkdir -p "$scratch"
  echo "ci-extra: fuzzing $target for $seconds seconds"
  "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
    -dict="fuzz/$target.dict" -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$scratch" "fuzz/corpus/$target"
done
