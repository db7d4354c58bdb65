#!/usr/bin/env bash
# Sets the Windows version that Wine reports to a program and the system's app colour mode in the
# test prefix's registry, as Windows keeps them, runs the window probe, and checks the style Qt
# chose, the colour scheme Qt read, and whether the drawn window is dark or light. The settings
# are removed after.
# Usage: check_window_look.sh PROBE WINE_VERSION(win10|win11) LIGHT(0|1) STYLE SCHEME DRAWN
#        (SCHEME and DRAWN each dark or light)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
probe=$1 version=$2 light=$3 style=$4 scheme=$5 drawn_as=$6
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
: "${DISPLAY:?the probe draws with the windows platform plugin (scripts/lib/wine-tests.sh runs the tests under Xvfb)}"
app_key="HKCU\\Software\\Wine\\AppDefaults\\$(basename "$probe")"
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
reg() { "$wine64" reg "$@" < /dev/null > /dev/null 2>&1; }
trap 'reg delete "$app_key" /v Version /f; reg delete "$theme_key" /v AppsUseLightTheme /f' EXIT
reg add "$app_key" /v Version /d "$version" /f
reg add "$theme_key" /v AppsUseLightTheme /t REG_DWORD /d "$light" /f

# The window prints its diagnostic lines first; the probe's is the last.
seen=$("$wine64" "$probe" < /dev/null 2> /dev/null | tr -d '\r' | tail -n 1)
echo "$version, AppsUseLightTheme=$light: $seen"
[[ "$seen" =~ ^style=([^ ]*)\ scheme=([^ ]*)\ drawn=(-?[0-9]+)$ ]] || { echo "the probe printed no look"; exit 1; }
status=0
[ "${BASH_REMATCH[1]}" = "$style" ] || { echo "style ${BASH_REMATCH[1]}, not $style"; status=1; }
[ "${BASH_REMATCH[2]}" = "$scheme" ] || { echo "colour scheme ${BASH_REMATCH[2]}, not $scheme"; status=1; }
drawn=${BASH_REMATCH[3]}
if [ "$drawn_as" = dark ]; then
    [ "$drawn" -ge 0 ] && [ "$drawn" -lt 100 ] || { echo "the window is drawn light ($drawn), not dark"; status=1; }
else
    [ "$drawn" -gt 155 ] || { echo "the window is drawn dark ($drawn), not light"; status=1; }
fi
exit $status
