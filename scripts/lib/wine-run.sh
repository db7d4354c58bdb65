#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's private prefix, quietly.
# WINEPREFIX comes from the caller (scripts/lib/wine-tests.sh), so one prefix serves a whole run.
# Wine's helper processes (the desktop, services) can outlive the program and inherit its output;
# CTest would wait for them to close it. So the program writes to files, passed on once it ends.
set -euo pipefail
source "$(dirname "$0")/wine.sh"
export WINEDEBUG=-all
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
run() {
    status=0
    "$wine64" "$@" < /dev/null > "$output/stdout" 2> "$output/stderr" || status=$?
}
run "$@"
# Every program run here (a test binary) writes something first. One that fails having written
# nothing at all never got to its own code: now and then Wine gives up at once (seen once in some
# hundreds of runs, after 30 ms, with no message), so it is started once more.
if [ $status -ne 0 ] && [ ! -s "$output/stdout" ] && [ ! -s "$output/stderr" ]; then
    echo "wine-run.sh: $1 ended with status $status before writing anything; starting it once more" >&2
    run "$@"
fi
cat "$output/stdout"
cat "$output/stderr" >&2
exit $status
