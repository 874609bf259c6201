#!/usr/bin/env bash
# Runs one test program in a private environment: its own HOME, XDG folders
# and TMPDIR, and, when ZYN_SESSION=1, its own D-Bus session with an unlocked
# gnome-keyring serving the Secret Service; ZYN_PULSE=1 adds a PulseAudio
# daemon with a null sink; ZYN_XVFB=1 an X server (Xvfb, one 1920x1040 screen)
# on a free display for real windows, and ZYN_WM=1 a window manager (openbox)
# on it, so that windows get frames, stacking and minimising as on a desktop.
# Everything it starts is stopped when the test ends.
set -u
self=$(readlink -f "$0")
if [ -n "${ZYN_TEST_ROOT:-}" ]; then
    root=$ZYN_TEST_ROOT
else
    root=$(mktemp -d "${TMPDIR:-/tmp}/zyn-test.XXXXXX")
    export ZYN_TEST_ROOT=$root
fi
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ "${ZYN_SESSION:-0}" = 1 ] && [ -z "${ZYN_IN_SESSION:-}" ]; then
    export ZYN_IN_SESSION=1
    dbus-run-session -- "$self" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
    rc=$?
    rm -rf "$root"
    exit $rc
fi

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

# Waits until a server started in the background has written its file;
# after 30 s shows the server's log and gives up.
await_file() {  # <file> <server> <log>
    for _ in $(seq 1 300); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "$2 did not start:" >&2
    cat "$3" >&2
    exit 1
}

if [ -n "${ZYN_IN_SESSION:-}" ]; then
    # The password unlocks (and on first use creates) the login keyring.
    eval "$(printf 'zyn-test' | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    [ -n "${GNOME_KEYRING_PID:-}" ] && pids+=("$GNOME_KEYRING_PID")
fi

if [ "${ZYN_PULSE:-0}" = 1 ]; then
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=zyn_null" \
        --load="module-native-protocol-unix" \
        --log-target=stderr --log-level=error >"$root/pulse.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 1 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl set-default-sink zyn_null >/dev/null 2>&1
fi

if [ "${ZYN_XVFB:-0}" = 1 ]; then
    # -displayfd picks a free display and reports its number once it listens.
    # Servers started at the same moment can pick the same number, and the
    # later one then gives up: start another.
    for attempt in 1 2 3 4 5; do
        : >"$root/xvfb.display"
        Xvfb -displayfd 7 -screen 0 1920x1040x24 -nolisten tcp -noreset \
            7>"$root/xvfb.display" >"$root/xvfb.log" 2>&1 &
        xvfb=$!
        for _ in $(seq 1 100); do
            [ -s "$root/xvfb.display" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        [ -s "$root/xvfb.display" ] && break
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        sleep "0.$((RANDOM % 9 + 1))"
    done
    if [ ! -s "$root/xvfb.display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$root/xvfb.log" >&2
        exit 1
    fi
    pids+=("$xvfb")
    export DISPLAY=":$(head -n1 "$root/xvfb.display")" QT_QPA_PLATFORM=xcb

    if [ "${ZYN_WM:-0}" = 1 ]; then
        # Openbox runs the start-up command once it manages the screen.
        openbox --sm-disable --startup "sh -c 'echo ready >\"$root/wm.ready\"'" >"$root/wm.log" 2>&1 &
        pids+=("$!")
        await_file "$root/wm.ready" openbox "$root/wm.log"
    fi
fi

"$@"
rc=$?
cleanup
trap - EXIT
[ -z "${ZYN_IN_SESSION:-}" ] && rm -rf "$root"
exit $rc
