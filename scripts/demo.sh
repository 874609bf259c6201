#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the client and runs it with the
# media-server simulator beside it on 127.0.0.1:8080 (user "admin",
# password "admin-pass"). The client runs with a demo folder of its own
# (<build>/demo: settings, password store, a runtime folder with the lock file,
# snapshots) in which the simulator's server is registered and opened at start,
# and in a D-Bus session of its own, so neither the user's settings nor the
# user's password store are touched, and a client of the user's may run beside it.
# The simulator stops when the client ends.
#   scripts/demo.sh [build-dir [client arguments...]]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-demo}
if [ $# -gt 0 ]; then shift; fi
"$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target vorlan_mirel

port=${SIM_HTTP_PORT:-8080}
demo=$build/demo
mkdir -p "$demo/config" "$demo/data" "$demo/tmp" "$demo/run" "$demo/snapshots"
chmod 700 "$demo/data" "$demo/tmp" "$demo/run"
/usr/bin/python3 "$src/scripts/demo-settings.py" "$demo/config/vorlan_mirel_devel_v2.xml" "$port" "$demo/snapshots"

/usr/bin/python3 "$src/tools/mediaserver-sim/mediaserver_sim.py" \
    --http-port "$port" --media-port 0 \
    --cache-dir "$build/mediaserver-sim-cache" --log "$build/mediaserver-sim-requests.jsonl" \
    > "$demo/simulator.json" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
# The simulator prints one line once it listens (the first run makes its clip).
for _ in $(seq 1 600); do
    [ -s "$demo/simulator.json" ] && break
    kill -0 $sim 2>/dev/null || { echo "the simulator did not start" >&2; exit 1; }
    sleep 0.1
done
echo "media-server simulator: http://127.0.0.1:$port/ (admin / admin-pass); demo folder: $demo"
# The demo's own D-Bus session gets its own password store, unlocked and kept
# in the demo folder, so no keyring of the user's is asked for or created.
# The demo's runtime folder holds its lock, so it runs beside the user's own client.
# Sound and a Wayland display still go to the user's session.
user_run=${XDG_RUNTIME_DIR:-}
if [ -n "$user_run" ] && [ -S "$user_run/pulse/native" ] && [ -z "${PULSE_SERVER:-}" ]; then
    export PULSE_SERVER="unix:$user_run/pulse/native"
fi
if [ -n "$user_run" ] && [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
    export WAYLAND_DISPLAY="$user_run/$WAYLAND_DISPLAY"
fi
status=0
XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" TMPDIR="$demo/tmp" XDG_RUNTIME_DIR="$demo/run" \
    dbus-run-session -- bash -c '
        eval "$(printf demo | gnome-keyring-daemon --unlock --components=secrets)"
        export GNOME_KEYRING_CONTROL
        trap "kill ${GNOME_KEYRING_PID:-} 2>/dev/null" EXIT
        "$0" "$@"' "$build/bin/vorlan_mirel" "$@" || status=$?
exit $status
