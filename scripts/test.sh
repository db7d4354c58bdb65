#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the optimised build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the whole tool, its
# installer and every test built for Windows, the tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in default sanitize; do
    echo "== ${preset} build =="
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j2
    ctest --preset "$preset" -j2
done

echo "== windows-cross build, tests under Wine =="
scripts/wine-tests.sh
