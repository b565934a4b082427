#!/bin/sh
# Builds the door and runs every test. Pass --sanitize for an ASan/UBSan build
# in build-sanitize/.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build
flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags="-DCMAKE_BUILD_TYPE=Debug -DQORVETTA_SANITIZE=ON"
fi
cmake -S . -B "$build" -G Ninja $flags
cmake --build "$build"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs"
