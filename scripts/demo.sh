#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the client and runs it with the
# media-server simulator beside it on 127.0.0.1:8080 (user "admin",
# password "admin-pass"). The simulator stops when the client ends.
#   scripts/demo.sh [build-dir [client arguments...]]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
if [ $# -gt 0 ]; then shift; fi
"$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target vorlan_mirel

/usr/bin/python3 "$src/tools/mediaserver-sim/mediaserver_sim.py" \
    --http-port "${SIM_HTTP_PORT:-8080}" --media-port 0 \
    --cache-dir "$build/mediaserver-sim-cache" --log "$build/mediaserver-sim-requests.jsonl" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
echo "media-server simulator: http://127.0.0.1:${SIM_HTTP_PORT:-8080}/ (admin / admin-pass)"
"$build/bin/vorlan_mirel" "$@"
