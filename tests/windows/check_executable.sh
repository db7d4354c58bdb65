#!/usr/bin/env bash
# Starts the Windows executable under Wine with its own windows platform plugin on the test run's
# X display, waits for its first line on redirected standard output and for its window, closes
# the window as a user would, and expects the program to end cleanly.
# Usage: check_executable.sh PATH_TO_EXE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
exe=$1
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEDEBUG=-all
: "${DISPLAY:?the executable needs an X display (scripts/lib/wine-tests.sh runs the tests under Xvfb)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$wine64" "$exe" < /dev/null > "$work/stdout" 2> "$work/stderr" &
app=$!
status=0
for _ in $(seq 300); do
    [ -s "$work/stdout" ] && xwininfo -root -tree 2> /dev/null | grep -q '"Shatterwick v1.2"' && break
    sleep 0.1
done
first_line=$(head -n 1 "$work/stdout" | tr -d '\r')
[ "$first_line" = "100" ] || { echo "first line on standard output: '$first_line', not 100"; status=1; }
xwininfo -root -tree | grep '"Shatterwick v1.2"' || { echo "no window titled 'Shatterwick v1.2'"; status=1; }

# Without /f, taskkill asks the window to close, as its close button does.
"$wine64" taskkill /im "$(basename "$exe")" < /dev/null > /dev/null 2>&1 || true
code=0
for _ in $(seq 100); do
    kill -0 "$app" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2> /dev/null; then
    echo "the program did not end when its window was closed"
    kill "$app"
    status=1
else
    wait "$app" || code=$?
    [ "$code" -eq 0 ] || { echo "the program ended with exit code $code"; status=1; }
fi
[ $status -eq 0 ] || cat "$work/stderr"
exit $status
