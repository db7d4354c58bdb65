#!/usr/bin/env bash
# Builds the downloads of the last commit twice, each in a fresh clone of its own, in folders of
# different depths, with different time zones and umasks, and compares the two dist/ folders byte
# for byte. Where they differ, diffoscope (from Debian) explains how. About 10 minutes here on two
# cores once Qt for Windows is built; the test command does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
origin=$PWD

work=$(mktemp -d "${TMPDIR:-/var/tmp}/shatterwick-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
first=$work/a/shatterwick
second=$work/bb/ccc/a-clone-elsewhere
git clone --quiet --no-hardlinks "$origin" "$first"
git clone --quiet --no-hardlinks "$origin" "$second"

(cd "$first" && TZ=UTC bash -c 'umask 022; scripts/package.sh') > "$work/first.log" 2>&1 \
    || { tail -n 30 "$work/first.log"; exit 1; }
(cd "$second" && TZ=Pacific/Kiritimati bash -c 'umask 077; scripts/package.sh') > "$work/second.log" 2>&1 \
    || { tail -n 30 "$work/second.log"; exit 1; }

status=0
for file in "$first"/dist/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$second/dist/$name"; then
        echo "same: $name"
    else
        echo "differs: $name"
        status=1
    fi
done
if [ $status -ne 0 ]; then
    scripts/install-deps.sh diffoscope-minimal > /dev/null
    diffoscope --text - "$first/dist" "$second/dist" || true
fi
exit $status
