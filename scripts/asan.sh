#!/usr/bin/env bash
# Builds the tests below, and the Excel helper program (qvxlshelper, where
# FreeXL runs), with AddressSanitizer, in build-asan beside build/ (the
# ordinary build is left as it is), and runs each binary whole, offscreen.
# Qt, FreeXL and SQLite are Debian's libraries and are not instrumented, but
# what our code hands them and reads back through the C library (memcpy,
# strlen, iconv, fread and the like) is watched. Reports go to files named
# after the program (a sanitized helper ends only in a message to its test).
# A report of the helper whose every stack starts inside FreeXL (FreeXL
# reading past its buffers, or leaking, on a damaged older book) is FreeXL's
# own fault held in the helper's process, which is what the helper is for:
# such reports are listed and counted apart. Any other report fails the run.
# A developer's command, not run by CI. Exit status: non-zero on any other
# report or a failed test.
set -euo pipefail

# The tests run under the sanitizer: the Excel reader's and its helper's, the
# client dataset's, the grid's, the editor skeleton's, and the editors' item
# grids and keys.
tests=(
    test_xlsread test_xlsbounds test_xlshelper
    test_dataset
    test_gridlayout test_datagrid test_keys
    test_docform_logic test_docform_widgets
    test_item_grids test_window_keys
)

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address
cmake --build "$build" -j"${QV_ASAN_JOBS:-4}" --target "${tests[@]}" qvxlshelper
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
reports="$build/asan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Any report ends its program with a failure. Leaks are looked for in our
# code: the suppressions name only what Debian's uninstrumented libraries keep
# for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:exitcode=66:detect_leaks=1}:log_path=$reports/report:log_exe_name=1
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
    echo "== no report of our code, every test passed"
else
    echo "== a report or a failed test above"
fi
exit $status
