#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's private prefix, quietly.
# WINEPREFIX comes from the caller (scripts/wine-tests.sh), so one prefix serves a whole run.
# Wine's helper processes (the desktop, services) can outlive the program and inherit its output;
# CTest would wait for them to close it. So the program writes to files, passed on once it ends.
set -euo pipefail
source "$(dirname "$0")/lib/wine.sh"
export WINEDEBUG=-all
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
status=0
"$wine64" "$@" < /dev/null > "$output/stdout" 2> "$output/stderr" || status=$?
cat "$output/stdout"
cat "$output/stderr" >&2
exit $status
