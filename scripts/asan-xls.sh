#!/usr/bin/env bash
# Builds the Excel reader's tests with AddressSanitizer, in build-asan beside
# build/ (the ordinary build is left as it is), and runs them offscreen. FreeXL
# is Debian's library and is not instrumented, but what it reads through the
# C library (memcpy, iconv, fread and the like) is watched: a file that made it
# read past a buffer would be reported. Exit status: non-zero on any report or
# failed test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address
cmake --build "$build" -j4 --target test_xlsread test_xlsbounds
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Any report ends the run with a failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:exitcode=66:detect_leaks=1}
status=0
for test in test_xlsread test_xlsbounds; do
    echo "== $test under AddressSanitizer"
    if ! "$build/tests/$test" --gtest_brief=1; then
        status=1
    fi
done
if [ $status -eq 0 ]; then
    echo "== no report, every test passed"
else
    echo "== a report or a failed test above"
fi
exit $status
