#!/usr/bin/env bash
# Installs what a fresh machine lacks for building and testing; does nothing when all is there.
set -euo pipefail

missing=()
need() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || missing+=("$1"); }
for package in cmake ninja-build g++ clang clang-tidy libclang-rt-14-dev libexpat1-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev; do
  need "$package"
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
