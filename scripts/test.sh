#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the optimised build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz
# target (fuzz/; scripts/fuzz.sh runs the long campaign), then the whole tool, its
# installer and every test built for Windows, the tests run under Wine, and last the optimised
# build and its tests on Debian 13. The Windows side and Debian 13 run in a Debian 13 root that
# is made once from this machine's package sources (scripts/lib/debian13-root.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/lib/install-deps.sh

for preset in default sanitize; do
    echo "== ${preset} build =="
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j2
    ctest --preset "$preset" -j2
done

echo "== fuzz targets, a few seconds each =="
cmake --preset fuzz
cmake --build --preset fuzz -j2
ctest --preset fuzz -j2

echo "== windows-cross build, tests under Wine =="
scripts/lib/wine-tests.sh

echo "== default build on Debian 13, with this machine's package installed there =="
scripts/lib/debian13-tests.sh
