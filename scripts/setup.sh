#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for one use of the tree, and nothing
# more. Groups, each with those it builds on:
#   demo     compiler, CMake, Ninja, pkg-config, expat, PCRE2, CLI11, Boost, hiredis, JSON, jemalloc, esbuild: the host,
#            the component and the minified client files
#   test     demo, GoogleTest, redis-server for the shared-state tests, and the browser
#            tests' chromium and node (the default)
#   ci       test, clang with its sanitizer runtime, nginx, wrk, curl and python3
#   bench    demo, Google Benchmark, matplotlib, and for bench/serve_bench.sh's peers and
#            tools: nginx, PHP-FPM with its XML extension, node with the npm packages of
#            bench/peers/node, wrk, h2load, curl, valgrind and strace
#   tidy     demo, GoogleTest, clang-tidy
#   package  demo, the Debian package's tools (dpkg-dev, file, lintian, help2man), and
#            systemd, man-db and curl to check what the package installs
# Only missing packages are installed, and nothing installed is upgraded. Each
# group says one line; the package manager's own output goes to a log, shown
# only when it fails.
#   bash scripts/setup.sh [GROUP...]
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A packages=(
  [demo]="g++ cmake ninja-build pkg-config libexpat1-dev libpcre2-dev libcli11-dev libboost-dev libhiredis-dev nlohmann-json3-dev libjemalloc-dev esbuild"
  [test]="libgtest-dev libgmock-dev redis-server"
  [ci]="clang libclang-rt-14-dev nginx-light wrk curl python3"
  [bench]="libbenchmark-dev python3-matplotlib nginx-light php-fpm php-xml wrk nghttp2-client curl valgrind strace"
  [tidy]="clang-tidy"
  [package]="dpkg-dev file lintian help2man systemd man-db curl"
)
declare -A builds_on=([demo]="" [test]="demo" [ci]="test" [bench]="demo" [tidy]="demo test-libraries" [package]="demo")

groups=()
browser=no
add_group() {
  local group="$1" base
  if [ "$group" = test-libraries ]; then group="test"; else [ "$group" != test ] || browser=yes; fi
  for base in ${builds_on[$group]}; do add_group "$base"; done
  [[ " ${groups[*]} " == *" $group "* ]] || groups+=("$group")
}
[ "$#" -gt 0 ] || set -- test
for group in "$@"; do
  if [ -z "${packages[$group]+known}" ]; then
    echo "setup: no group '$group'; the groups are demo, test, ci, bench, tidy and package" >&2
    exit 2
  fi
  add_group "$group"
done

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
updated=no
install_missing() {
  local group="$1" missing=() package
  shift
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    echo "setup: $group: all there"
    return
  fi
  echo "setup: $group: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! { [ "$updated" = yes ] || apt-get update -qq; } >>"$log" 2>&1 ||
    ! apt-get install -y -qq --no-upgrade "${missing[@]}" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "setup: $group: the installation failed" >&2
    exit 1
  fi
  updated=yes
}

for group in "${groups[@]}"; do
  # shellcheck disable=SC2086 # the lists split into package names
  install_missing "$group" ${packages[$group]}
done
node_peer=bench/peers/node
if [[ " ${groups[*]} " == *" bench "* ]] && [ ! "$node_peer/node_modules/.package-lock.json" -nt "$node_peer/package-lock.json" ]; then
  # node and npm as the browser tests get them, then the Node peer's own packages, as its lockfile pins them.
  node_missing=()
  command -v node >/dev/null 2>&1 || node_missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || node_missing+=(npm)
  if { [ "${#node_missing[@]}" -eq 0 ] || { [ "$updated" = yes ] || apt-get update -qq; } &&
    apt-get install -y -qq --no-upgrade "${node_missing[@]}"; } >>"$log" 2>&1 &&
    npm ci --prefix "$node_peer" --no-audit --no-fund >>"$log" 2>&1; then
    echo "setup: bench: the node peer's packages installed"
  else
    tail -n 30 "$log" >&2
    echo "setup: bench: the node peer's installation failed" >&2
    exit 1
  fi
fi
if [ "$browser" = yes ]; then
  if bash tests/browser/setup.sh >>"$log" 2>&1; then
    echo "setup: browser: ready"
  else
    tail -n 30 "$log" >&2
    echo "setup: browser: the installation failed" >&2
    exit 1
  fi
fi
