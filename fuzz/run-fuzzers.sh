#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each.
#   fuzz/run-fuzzers.sh <build-dir> [seconds-per-target]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
status=0
for target in "$build"/fuzz/*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$corpus/"
    echo "--- fuzzing $name for ${seconds}s"
    if ! QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
            -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
        tail -60 "$corpus.log"
        status=1
    else
        grep -E '^(#[0-9]+ +DONE|Done)' "$corpus.log" | tail -1 || true
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit $status
