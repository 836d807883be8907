#!/usr/bin/env bash
# Builds the benchmarks and runs every one of them (build/bench/bench_*), each
# printing its measured figures against their limits. Exit status: non-zero
# when any figure is over its limit or a benchmark cannot run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" --target benchmarks
# The figures are ratios measured side by side, but how busy the machine was
# still tells how far to trust them.
echo "== load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
status=0
failed=()
for b in "$root"/build/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if ! QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b"; then
        status=1
        failed+=("$(basename "$b")")
    fi
done
echo "== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ $status -eq 0 ]; then
    echo "== every figure within its limit"
else
    echo "== over a limit (or failed): ${failed[*]}"
fi
exit $status
