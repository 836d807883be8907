#!/usr/bin/env bash
# Builds the tree and runs every benchmark (build/bench/bench_*), each printing
# its measured ratios against their limits. Exit status: non-zero when any is over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build"
status=0
for b in "$root"/build/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || status=1
done
exit $status
