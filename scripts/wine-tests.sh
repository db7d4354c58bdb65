#!/usr/bin/env bash
# Cross-builds the tool, its installer and every test for 64-bit Windows against a Qt built for
# MinGW (built once by scripts/build-windows-qt.sh), and runs the tests under Wine on a virtual X
# screen. All of it happens in the Debian 13 root, whose MinGW-w64, Wine and Qt host tools the
# Windows side needs (scripts/lib/debian13-root.sh); its build folder is build/debian13/windows-cross. Wine's background server inherits a test's output, and CTest waits for that output to
# close; so the prefix and the server are started once, detached from any output, and stopped after.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
source scripts/lib/cyclonedx-schema.sh
if ! inside_debian13_root; then
    ensure_debian13_root
    ensure_cyclonedx_schema
fi
run_inside_debian13_root "$@"

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-utils fonts-dejavu-core nsis 7zip python3 \
    python3-jsonschema
SHATTERWICK_WINDOWS_QT=$(scripts/build-windows-qt.sh)
SHATTERWICK_CYCLONEDX_SCHEMA=$cyclonedx_schema_in_root
export SHATTERWICK_WINDOWS_QT SHATTERWICK_CYCLONEDX_SCHEMA

cmake --preset windows-cross
cmake --build --preset windows-cross -j2

# Wine names Unix files in the locale's charset: a UTF-8 locale keeps any file name possible. It also
# picks the ANSI code page from the locale: C.UTF-8 gives 1252, which the tests expect by default.
export WINEPREFIX="$PWD/build/windows-cross/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wineserver -p < /dev/null > /dev/null 2>&1
    wineboot --init < /dev/null > /dev/null 2>&1
    status=0
    ctest --preset windows-cross --timeout 120 || status=$?
    wineserver -k < /dev/null > /dev/null 2>&1 || true
    exit $status'
