#!/usr/bin/env bash
# Builds the tests below with AddressSanitizer, in build-asan beside build/
# (the ordinary build is left as it is), and runs each binary whole,
# offscreen. Qt, FreeXL and SQLite are Debian's libraries and are not
# instrumented, but what our code hands them and reads back through the C
# library (memcpy, strlen, iconv, fread and the like) is watched. A developer's
# command, not run by CI. Exit status: non-zero on any report or failed test.
set -euo pipefail

# The tests run under the sanitizer: the Excel reader's, the client dataset's,
# the grid's, the editor skeleton's, and the editors' item grids and keys.
tests=(
    test_xlsread test_xlsbounds
    test_dataset
    test_gridlayout test_datagrid test_keys
    test_docform_logic test_docform_widgets
    test_item_grids test_window_keys
)

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address
cmake --build "$build" -j"${QV_ASAN_JOBS:-4}" --target "${tests[@]}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Any report ends the run with a failure. Leaks are looked for in our code:
# the suppressions name only what Debian's uninstrumented libraries keep for
# the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:exitcode=66:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/asan-leaks.supp:print_suppressions=0}
status=0
for test in "${tests[@]}"; do
    echo "== $test under AddressSanitizer"
    # Each from a scratch folder of its own, so that nothing a test writes
    # beside itself lands in the tree or meets the next test.
    work=$(mktemp -d)
    if ! (cd "$work" && "$build/tests/$test" --gtest_brief=1); then
        echo "== $test: a report or a failed test"
        status=1
    fi
    rm -rf "$work"
done
if [ $status -eq 0 ]; then
    echo "== no report, every test passed"
else
    echo "== a report or a failed test above"
fi
exit $status
