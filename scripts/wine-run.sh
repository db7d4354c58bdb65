#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's private prefix, quietly.
# WINEPREFIX comes from the caller (scripts/wine-tests.sh), so one prefix serves a whole run.
set -euo pipefail
export WINEDEBUG=-all
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
exec /usr/lib/wine/wine64 "$@"
