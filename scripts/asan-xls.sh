#!/usr/bin/env bash
# Builds the Excel reader's tests and its helper program (qvxlshelper, where
# FreeXL runs) with AddressSanitizer, in build-asan beside build/ (the ordinary
# build is left as it is), and runs them offscreen. FreeXL is Debian's library
# and is not instrumented, but what it reads through the C library (memcpy,
# iconv, fread and the like) is watched: a file that made it read past a
# buffer would be reported. Reports go to files named after the program (a
# sanitized helper ends only in a message to its test). A report of the
# helper whose every stack starts inside FreeXL (FreeXL reading past its
# buffers, or leaking, on a damaged older book) is FreeXL's own fault held in
# the helper's process, which is what the helper is for: such reports are
# listed and counted apart. Any other report fails the run.
# Exit status: non-zero on any other report or a failed test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address
tests="test_xlsread test_xlsbounds test_xlshelper"
cmake --build "$build" -j4 --target $tests qvxlshelper
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Any report ends the run with a failure.
reports="$build/asan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:exitcode=66:detect_leaks=1}:log_path=$reports/report:log_exe_name=1
status=0
for test in $tests; do
    echo "== $test under AddressSanitizer"
    if ! "$build/tests/$test" --gtest_brief=1; then
        status=1
    fi
done
held=0
for report in "$reports"/*; do
    [ -e "$report" ] || continue
    case "$(basename "$report")" in
    report.qvxlshelper.*)
        # The first frame under the sanitizer's own of every stack in it.
        if ! grep -E '^ +#1 ' "$report" | grep -qv 'libfreexl\.so'; then
            held=$((held + 1))
            continue
        fi
        ;;
    esac
    echo "== a report of the sanitizer ($(basename "$report")):"
    cat "$report"
    status=1
done
if [ $held -gt 0 ]; then
    echo "== $held report(s) inside FreeXL, held in the helper's process (in $reports)"
fi
if [ $status -eq 0 ]; then
    echo "== no report of the reader, the helper or the tests; every test passed"
else
    echo "== a report or a failed test above"
fi
exit $status
