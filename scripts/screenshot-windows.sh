#!/usr/bin/env bash
# Photographs the Windows build's window, drawn by its own windows platform plugin under Wine on a
# virtual X screen, as Windows 11 in dark mode draws it (docs/screenshot-windows-11-dark.png) and as
# Windows 10 in light mode does (docs/screenshot-windows-10-light.png). Builds the Windows executable
# first, in the Debian 13 root where the Windows side is built (scripts/lib/debian13-root.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
run_inside_debian13_root "$@"

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-utils imagemagick nsis
SHATTERWICK_WINDOWS_QT=$(scripts/build-windows-qt.sh)
export SHATTERWICK_WINDOWS_QT
cmake --preset windows-cross
cmake --build --preset windows-cross -j2 --target shatterwick

source scripts/lib/wine.sh
export wine64 WINEPREFIX="$PWD/build/windows-cross/screenshot-prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
shots=$(mktemp -d)
xvfb-run -a -s "-screen 0 800x400x24" bash -c '
    shots=$0
    reg() { "$wine64" reg "$@" < /dev/null > /dev/null 2>&1; }
    wineboot --init < /dev/null > /dev/null 2>&1
    for look in win11:0:windows-11-dark win10:1:windows-10-light; do
        IFS=: read -r version light name <<< "$look"
        reg add "HKCU\\Software\\Wine\\AppDefaults\\shatterwick.exe" /v Version /d "$version" /f
        reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize" /v AppsUseLightTheme \
            /t REG_DWORD /d "$light" /f
        "$wine64" build/windows-cross/src/shatterwick.exe > /dev/null 2>&1 &
        app=$!
        for _ in $(seq 100); do
            xwininfo -name "Shatterwick v1.2" > /dev/null 2>&1 && break
            sleep 0.2
        done
        sleep 2
        /usr/bin/import -window "$(xwininfo -name "Shatterwick v1.2" | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p")" \
            "$shots/$name.png"
        "$wine64" taskkill /im shatterwick.exe < /dev/null > /dev/null 2>&1 || true
        for _ in $(seq 50); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
        kill "$app" 2> /dev/null || true
    done
    wineserver -k' "$shots"
for name in windows-11-dark windows-10-light; do
    /usr/bin/convert "$shots/$name.png" -strip "docs/screenshot-$name.png"
    echo "docs/screenshot-$name.png"
done
rm -rf "$shots"
