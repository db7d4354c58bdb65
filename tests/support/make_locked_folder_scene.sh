#!/usr/bin/env bash
# Makes, under the folder $1, a folder that takes no new file even from root (the immutable
# attribute), in which each earlier output may still be written: the save then writes over it in
# place. In "single" the earlier output has one name; in "linked" it is a second name of a file in
# another folder, which the text must not reach. With "--undo", lifts the attribute, so that the
# folder can be removed. Where the attribute cannot be set (not root, or a file system without it),
# it says so and leaves no scene, and the test names the case as not made.
set -euo pipefail
scenes=$1
if [ -d "$scenes" ]; then
    chattr -R -i "$scenes" 2> /dev/null || true
    rm -rf "$scenes"
fi
[ "${2:-}" = "--undo" ] && exit 0
mkdir -p "$scenes/single" "$scenes/linked" "$scenes/elsewhere"
block=$'Block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n'
for scene in single linked; do
    printf '%s' "$block" > "$scenes/$scene/bridge.group"
done
printf 'earlier output\n' > "$scenes/single/bridge_destroyed.Group"
printf 'earlier output\n' > "$scenes/elsewhere/important.txt"
ln "$scenes/elsewhere/important.txt" "$scenes/linked/bridge_destroyed.Group"
if ! chattr +i "$scenes/single" "$scenes/linked" 2> /dev/null; then
    echo "cannot set the immutable attribute on $scenes (needs root and a file system that has it)"
    chattr -i "$scenes/single" "$scenes/linked" 2> /dev/null || true
    rm -rf "$scenes"
fi
