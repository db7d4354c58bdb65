#!/usr/bin/env bash
# The third-party notices: written from what the executable links, and the build stops where
# something linked in would go out without its notice.
# Usage: check_notices.sh BUILD_FOLDER QT_PREFIX
set -euo pipefail
build=$1
qt=$2
here=$(cd "$(dirname "$0")" && pwd)
writer=$here/../../scripts/lib/third_party_notices.py
map=$build/src/shatterwick.map
notices=$build/THIRD-PARTY-NOTICES.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# What the executable links in statically, each with its licence: Qt of the version of its source.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
for name in "Qt ${qt_version%%+*}" "LGPL-3.0-only" "FreeType" "HarfBuzz" "PCRE2" "libpng" "zlib" \
    "mingw-w64-x86-64-dev" "winpthreads" "gcc-mingw-w64-x86-64-posix" "GCC RUNTIME LIBRARY EXCEPTION"; do
    grep -qF "$name" "$notices" || fail "the notices do not name $name"
done
# Qt's attributions for code this build of Qt leaves out, or that the executable does not link;
# the list of Debian's patches applied to Qt may name such code (forkfd_grow_stack_upwards_on_hppa).
for name in "forkfd" "xcb" "Cocoa" "libjpeg" "Vulkan" "Catch2" "Android"; do
    ! sed '/with these of its patches/,/^Licence:/d' "$notices" | grep -qiF "$name" \
        || fail "the notices name $name, which is not linked in"
done

# Written again from the same map, they are the same.
python3 -B "$writer" "$map" "$build" "$qt" "$work/again.txt" "$work/again.json"
cmp -s "$notices" "$work/again.txt" || fail "the notices differ when written again from the same map"

# A library that is neither Qt's nor a Debian package's stops it.
awk '{ print } /^Archive member included/ { getline; print; print "/opt/elsewhere/libfoo.a(foo.o)";
    print "                              main.cpp.obj (foo)" }' "$map" > "$work/foreign.map"
if python3 -B "$writer" "$work/foreign.map" "$build" "$qt" "$work/foreign.txt" "$work/foreign.json" 2> "$work/foreign.err"; then
    fail "a library without a notice went through"
fi
grep -qF /opt/elsewhere/libfoo.a "$work/foreign.err" || fail "the error does not name the library: $(cat "$work/foreign.err")"

# So does an attribution of Qt's whose licence text is missing: here FreeType's, in a copy of the
# Qt folder's record (the archives are the real ones).
mkdir -p "$work/qt/share"
for folder in "$qt"/*; do
    [ "$(basename "$folder")" = share ] || ln -s "$folder" "$work/qt/"
done
cp -r "$qt/share/qt-attributions" "$qt/share/debian-patches" "$work/qt/share/"
licence=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]), strict=False)[0]["LicenseFile"])' \
    "$work/qt/share/qt-attributions/attributions/src/3rdparty/freetype/qt_attribution.json")
rm "$work/qt/share/qt-attributions/attributions/src/3rdparty/freetype/$licence"
sed "s|$qt/|$work/qt/|g" "$map" > "$work/moved.map"
if python3 -B "$writer" "$work/moved.map" "$build" "$work/qt" "$work/moved.txt" "$work/moved.json" 2> "$work/moved.err"; then
    fail "FreeType went through without its licence text"
fi
grep -qF freetype "$work/moved.err" || fail "the error does not name FreeType: $(cat "$work/moved.err")"

[ $status -eq 0 ] && echo "every component linked in has its notice"
exit $status
