#!/usr/bin/env bash
# A save is on the disk once the box says so: after the rename that puts the output in place, the
# output's folder is synced, so that a power cut cannot bring the earlier output back. Watches one
# Destroy's system calls with strace. Exit code 77 (a skip) where strace cannot trace here.
# Usage: check_folder_sync.sh MEMORY_LIMIT_PROBE
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n' > "$work/bridge.group"
echo "earlier output" > "$work/bridge_destroyed.Group"
if ! strace -o /dev/null true 2> /dev/null; then
    echo "strace cannot trace here"
    exit 77
fi
# LeakSanitizer cannot run under ptrace; the sanitize build's other checks stay on.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync,fdatasync,close -o "$work/calls" \
    "$probe" "$work/bridge.group" 1024
# Only the calls from the rename onto the output on, without the process numbers.
sed -E 's/^[0-9]+ +//' "$work/calls" | awk '/^rename.*bridge_destroyed\.Group"/ { found = 1 } found' > "$work/after"
[ -s "$work/after" ] || { echo "no rename onto the output:"; cat "$work/calls"; exit 1; }
folder=$(grep -E "^openat\(AT_FDCWD, \"$work\", [^)]*O_DIRECTORY" "$work/after" | sed -nE 's/.*= ([0-9]+)$/\1/p' | head -n 1 || true) 
if [ -z "$folder" ] || ! grep -qE "^fsync\($folder\) += 0" "$work/after"; then
    echo "the folder is not synced after the rename:"
    cat "$work/after"
    exit 1
fi
echo "the folder is synced after the rename"
