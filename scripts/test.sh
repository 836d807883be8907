#!/usr/bin/env bash
# Installs, builds, then runs every test offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
# The server's dates are wall-clock values with no zone. The tests whose dates
# travel between the server, the packets and the client run once more under a
# zone with summer time, so that a zone fault cannot hide behind UTC.
for test in test_sqlserver test_sqlitegate test_dataset test_shipping_db test_warehouse_db test_cargostats_db; do
    echo "== $test under TZ=Europe/Riga"
    TZ=Europe/Riga "$root/build/tests/$test" --gtest_brief=1
done
