#!/usr/bin/env bash
# Builds the downloads of the last commit twice, as two builders would, and compares the two dist/
# folders byte for byte. Each builder has a fresh clone of its own, in folders of different depths,
# its own time zone and umask, and its own cache: the second's is elsewhere, as a user other than
# root gets one in their home folder, so it makes its own Debian 13 root and builds its own Qt for
# Windows. A file that only one of them made counts as a difference; where they differ,
# diffoscope (from Debian) explains how, and the work folder is kept with both builders' Qt for
# Windows copied into it, for the next question: whether Qt differs too. With a new second cache
# it takes as long as a cold Qt build (docs/releasing.md); the test command does not run it.
# Usage: scripts/check-reproducible.sh [SECOND_CACHE]   (by default a fresh folder of its own)
set -euo pipefail
cd "$(dirname "$0")/.."
origin=$PWD

work=$(mktemp -d "${TMPDIR:-/var/tmp}/shatterwick-reproducible.XXXXXX")
keep=no
trap '[ $keep = yes ] || rm -rf "$work"' EXIT
first=$work/a/shatterwick
second=$work/bb/ccc/a-clone-elsewhere
second_cache=${1:-$work/home/another-builder/.cache/shatterwick}
git clone --quiet --no-hardlinks "$origin" "$first"
git clone --quiet --no-hardlinks "$origin" "$second"

# The two builders build at the same time, so that with two new caches the check takes as long as
# one Qt build; what they would install on the machine is installed first, once.
scripts/lib/install-deps.sh 7zip python3 debootstrap diffoscope-minimal > /dev/null
echo "first builder: $first, TZ=UTC, umask 022, cache $(SHATTERWICK_CACHE=${SHATTERWICK_CACHE:-} bash -c 'source scripts/lib/debian13-root.sh; shatterwick_cache')"
(cd "$first" && TZ=UTC bash -c 'umask 022; scripts/package.sh') > "$work/first.log" 2>&1 &
first_builder=$!
echo "second builder: $second, TZ=Pacific/Kiritimati, umask 077, cache $second_cache"
(cd "$second" && SHATTERWICK_CACHE=$second_cache TZ=Pacific/Kiritimati bash -c 'umask 077; scripts/package.sh') \
    > "$work/second.log" 2>&1 &
second_builder=$!
built=yes
wait $first_builder || { echo "the first builder failed:"; tail -n 30 "$work/first.log"; built=no; }
wait $second_builder || { echo "the second builder failed:"; tail -n 30 "$work/second.log"; built=no; }
[ $built = yes ] || exit 1

status=0
# Every file, in dist/manifests/ too where SHATTERWICK_RELEASE_URL makes them.
for name in $( (cd "$first/dist" && find . -type f; cd "$second/dist" && find . -type f) | sed 's|^\./||' | sort -u); do
    if [ ! -f "$first/dist/$name" ] || [ ! -f "$second/dist/$name" ]; then
        echo "only one builder made: $name"
        status=1
    elif cmp -s "$first/dist/$name" "$second/dist/$name"; then
        echo "same: $name"
    else
        echo "differs: $name"
        status=1
    fi
done
if [ $status -ne 0 ]; then
    diffoscope --text - "$first/dist" "$second/dist" || true
    keep=yes
    first_root=$(SHATTERWICK_CACHE=${SHATTERWICK_CACHE:-} bash -c 'source scripts/lib/debian13-root.sh; debian13_root_dir')
    mkdir -p "$work/qt-first" "$work/qt-second"
    cp -a "$first_root"/opt/shatterwick/qt-* "$work/qt-first/"
    cp -a "$second_cache"/debian13-root/opt/shatterwick/qt-* "$work/qt-second/"
    # The second builder's default cache is a whole Debian root, kept only for its Qt.
    [ -n "${1:-}" ] || rm -rf "$work/home"
    echo "kept in $work: both clones with their dist/ and build/, first.log, second.log, and each"
    echo "builder's Qt for Windows in qt-first/ and qt-second/; the files in which those differ:"
    diff -rq "$work/qt-first" "$work/qt-second" | head -n 40 || true
fi
exit $status
