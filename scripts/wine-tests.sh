#!/usr/bin/env bash
# Cross-builds the Qt-free code for 64-bit Windows and runs its tests under Wine.
# Wine's background server inherits a test's output, and CTest waits for that output to close;
# so the prefix and the server are started once, detached from any output, and stopped after.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64

cmake --preset windows-cross
cmake --build --preset windows-cross -j2

export WINEPREFIX="$PWD/build/windows-cross/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p < /dev/null > /dev/null 2>&1
wineboot --init < /dev/null > /dev/null 2>&1
status=0
ctest --preset windows-cross --timeout 60 || status=$?
wineserver -k < /dev/null > /dev/null 2>&1 || true
exit $status
