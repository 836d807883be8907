#!/usr/bin/env bash
# check_exports.sh <library> <export>...: the library's defined dynamic symbols
# are exactly the given exports.
set -euo pipefail
lib=$1; shift
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
  echo "defined dynamic symbols of $lib:"; echo "$actual"
  echo "expected:"; echo "$expected"
  exit 1
fi
echo "1 passed, 0 failed"
