#!/usr/bin/env bash
# Makes, afresh under the folder $1, one folder per way that a chosen group file and its output
# name can lead to one another through links. Run before the tests that use them, on the Unix
# side: Wine follows the links made here.
set -euo pipefail
scenes=$1
rm -rf "$scenes"
mkdir -p "$scenes"
cd "$scenes"
block=$'Block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n'

# The output name is a link to the chosen file.
mkdir output-links-to-chosen
printf '%s' "$block" > output-links-to-chosen/bridge.group
ln -s bridge.group output-links-to-chosen/bridge_destroyed.Group

# The chosen name is a link to an earlier output.
mkdir chosen-links-to-output
printf '%s' "$block" > chosen-links-to-output/bridge_destroyed.Group
ln -s bridge_destroyed.Group chosen-links-to-output/bridge.group

# A chain of two links from the output name to the chosen file.
mkdir chain
printf '%s' "$block" > chain/bridge.group
ln -s hop chain/bridge_destroyed.Group
ln -s bridge.group chain/hop

# The output name links to the chosen file through a link to its folder.
mkdir -p folder-link-on-output/maps
printf '%s' "$block" > folder-link-on-output/maps/bridge.group
ln -s maps folder-link-on-output/alias
ln -s ../alias/bridge.group folder-link-on-output/maps/bridge_destroyed.Group

# The chosen file is reached through a link to its folder, and is a link to the earlier output.
mkdir -p folder-link-on-chosen/maps
printf '%s' "$block" > folder-link-on-chosen/maps/bridge_destroyed.Group
ln -s bridge_destroyed.Group folder-link-on-chosen/maps/bridge.group
ln -s maps folder-link-on-chosen/alias

# The output name links through a link to a folder and then "..": the kernel takes the ".." in
# the folder the first link leads to, not beside the link, so the output lands on the file of the
# chosen file's name there.
mkdir -p dot-dot-after-folder-link/real/sub
printf '%s' "$block" > dot-dot-after-folder-link/bridge.group
printf 'earlier output\n' > dot-dot-after-folder-link/real/bridge.group
ln -s real/sub dot-dot-after-folder-link/d
ln -s d/../bridge.group dot-dot-after-folder-link/bridge_destroyed.Group

# The same way to another earlier output, which no name beside the chosen file has.
mkdir -p dot-dot-to-another-file/real/sub
printf '%s' "$block" > dot-dot-to-another-file/bridge.group
printf 'earlier output\n' > dot-dot-to-another-file/real/other.Group
ln -s real/sub dot-dot-to-another-file/d
ln -s d/../other.Group dot-dot-to-another-file/bridge_destroyed.Group

# The output name links to a file whose name is not UTF-8 (Latin-1 "café"), as the locale reads it.
mkdir undecodable-link-target
printf '%s' "$block" > undecodable-link-target/bridge.group
printf 'earlier output\n' > undecodable-link-target/$'caf\xe9.Group'
ln -s $'caf\xe9.Group' undecodable-link-target/bridge_destroyed.Group

# A FIFO chosen, and a FIFO at the output name: the open of one waits for its other end.
mkdir fifo-chosen fifo-output
mkfifo fifo-chosen/bridge.group
printf '%s' "$block" > fifo-output/bridge.group
mkfifo fifo-output/bridge_destroyed.Group

# A hard link at the output name: the rename would replace only that name, but the save lands on
# the chosen file's identity all the same, which is refused.
mkdir hard-link
printf '%s' "$block" > hard-link/bridge.group
ln hard-link/bridge.group hard-link/bridge_destroyed.Group

# The output name links to the chosen file, in a folder whose path is longer than MAX_PATH (260
# characters) on Windows; and beside it a chosen file with no output yet.
long=$(printf 'd%.0s' {1..50})
long=$long/$long/$long/$long/$long/$long
mkdir -p "long-path/$long" "long-path-new/$long"
printf '%s' "$block" > "long-path/$long/bridge.group"
ln -s bridge.group "long-path/$long/bridge_destroyed.Group"
printf '%s' "$block" > "long-path-new/$long/bridge.group"
