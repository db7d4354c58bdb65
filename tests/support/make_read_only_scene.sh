#!/usr/bin/env bash
# Makes the folder $1 a small read-only file system holding a chosen bridge.group and an earlier
# output, so that a folder that cannot be written can be tried where the test cannot make one
# itself (under Wine, and as root, whom permission bits do not stop). With "--undo", unmounts it.
# Mounting needs root: elsewhere it says so and leaves the folder empty, and the case is named as
# not made.
set -euo pipefail
folder=$1
if mountpoint -q "$folder" 2> /dev/null; then
    umount "$folder"
fi
[ "${2:-}" = "--undo" ] && exit 0
rm -rf "$folder"
mkdir -p "$folder"
if ! mount -t tmpfs -o size=1m tmpfs "$folder" 2> /dev/null; then
    echo "cannot mount a tmpfs on $folder (needs root)"
    exit 0
fi
printf 'Block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n' > "$folder/bridge.group"
printf 'earlier output\n' > "$folder/bridge_destroyed.Group"
mount -o remount,ro "$folder"
