#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test.
#   scripts/test.sh [build-dir]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
"$src/scripts/install-deps.sh"
# Fails at once, naming the package, when the list misses something in use.
/usr/bin/python3 "$src/scripts/check-packages.py" --build-dir "$build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
