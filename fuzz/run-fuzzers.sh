#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each, as many at once
# as there are cores. The seed is fixed so that a run explores the same inputs
# each time and a red result can be reproduced; pass another as FUZZ_SEED to
# explore further.
#   fuzz/run-fuzzers.sh <build-dir> [seconds-per-target]
set -uo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Inputs that crash a target are kept here.
artifacts=$(cd "$build" && pwd)/fuzz-artifacts
mkdir -p "$artifacts"

fuzz_one() {
    local target=$1 name corpus
    name=$(basename "$target")
    corpus="$work/$name"
    mkdir -p "$corpus"
    [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$corpus/"
    if QT_QPA_PLATFORM=offscreen "$target" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=4096 \
            -artifact_prefix="$artifacts/$name-" -print_final_stats=0 "$corpus" >"$work/$name.log" 2>&1; then
        echo "--- $name: $(grep -E '^Done' "$work/$name.log" | tail -1)"
    else
        echo "--- $name FAILED"
        tail -60 "$work/$name.log"
        ls "$artifacts/$name-"* 2>/dev/null
        return 1
    fi
}

shopt -s nullglob
pids=()
status=0
for target in "$build"/fuzz/*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    echo "--- fuzzing $(basename "$target") for ${seconds}s"
    fuzz_one "$target" &
    pids+=("$!")
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
