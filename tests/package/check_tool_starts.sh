#!/usr/bin/env bash
# Starts an installed tool offscreen and checks that it prints its first line, the level it starts
# at; it runs until its window is closed, so it is ended once the line is there.
# Usage: check_tool_starts.sh BINARY
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$1" > "$work/stdout" 2> "$work/stderr" &
tool=$!
for _ in $(seq 100); do
    [ -s "$work/stdout" ] && break
    sleep 0.1
done
kill "$tool" 2> /dev/null || true
wait "$tool" 2> /dev/null || true
first_line=$(head -n 1 "$work/stdout")
if [ "$first_line" != "100" ]; then
    echo "$1 printed '$first_line', not 100"
    cat "$work/stderr"
    exit 1
fi
echo "$1 starts and prints its first line"
