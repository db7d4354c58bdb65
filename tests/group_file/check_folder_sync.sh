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
# The rename names the output in a folder that the save holds open: that folder, opened on the
# output's folder, is synced after the rename.
calls=$(sed -E 's/^[0-9]+ +//' "$work/calls")
rename=$(grep -E '^renameat2?\([0-9]+, "[^"]*", [0-9]+, "bridge_destroyed\.Group"' <<< "$calls" | head -n 1 || true)
[ -n "$rename" ] || { echo "no rename onto the output:"; echo "$calls"; exit 1; }
folder=$(sed -E 's/^renameat2?\([0-9]+, "[^"]*", ([0-9]+),.*/\1/' <<< "$rename")
opened=$(grep -E "^openat\(AT_FDCWD, \"$work\", [^)]*O_DIRECTORY[^)]*\) = $folder\$" <<< "$calls" || true)
after=$(awk -v rename="$rename" '$0 == rename { found = 1 } found' <<< "$calls")
if [ -z "$opened" ] || ! grep -qE "^fsync\($folder\) += 0" <<< "$after"; then
    echo "the folder is not synced after the rename:"
    echo "$calls"
    exit 1
fi
echo "the folder is synced after the rename"
