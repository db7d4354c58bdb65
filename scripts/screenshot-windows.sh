#!/usr/bin/env bash
# Photographs the Windows build's window, drawn by its own windows platform plugin under Wine on a
# virtual X screen, into docs/screenshot-windows.png. Builds the Windows executable first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-utils imagemagick nsis
SHATTERWICK_WINDOWS_QT=$(scripts/build-windows-qt.sh)
export SHATTERWICK_WINDOWS_QT
cmake --preset windows-cross
cmake --build --preset windows-cross -j2 --target shatterwick

source scripts/lib/wine.sh
export wine64 WINEPREFIX="$PWD/build/windows-cross/screenshot-prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
shot=$(mktemp --suffix=.png)
xvfb-run -a -s "-screen 0 800x400x24" bash -c '
    wineboot --init < /dev/null > /dev/null 2>&1
    "$wine64" build/windows-cross/src/shatterwick.exe > /dev/null 2>&1 &
    for _ in $(seq 100); do
        xwininfo -name "Shatterwick v1.2" > /dev/null 2>&1 && break
        sleep 0.2
    done
    sleep 2
    /usr/bin/import -window "$(xwininfo -name "Shatterwick v1.2" | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p")" "$0"
    wineserver -k' "$shot"
/usr/bin/convert "$shot" -strip docs/screenshot-windows.png
rm -f "$shot"
echo "docs/screenshot-windows.png"
