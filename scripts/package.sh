#!/usr/bin/env bash
# Builds every download into dist/: the Debian package, the Windows zip and the Windows installer,
# a bill of materials (CycloneDX JSON) of what went into each, and SHA256SUMS naming all of them.
# Installs what is missing first, as the test command does.
# The same commit gives the same bytes whatever the clone's folder, the time, the time zone and
# the umask: every time stamp is the last commit's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64-posix nsis python3
SHATTERWICK_WINDOWS_QT=$(scripts/build-windows-qt.sh)
export SHATTERWICK_WINDOWS_QT
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022

dist=$PWD/dist
rm -rf "$dist"
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the Debian package =="
cmake --preset default
cmake --build --preset default -j2 --target shatterwick
(cd build/default && cpack -G DEB -B "$work/deb")
cp "$work"/deb/*.deb "$dist/"

echo "== the Windows downloads =="
cmake --preset windows-cross
cmake --build --preset windows-cross -j2 --target shatterwick shatterwick_third_party_notices windows_installer
(cd build/windows-cross && cpack -G ZIP -B "$work/zip")
cp "$work"/zip/*.zip build/windows-cross/shatterwick-*-windows-x64-setup.exe "$dist/"

echo "== the bill of materials =="
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/default/CMakeCache.txt)
python3 -B scripts/lib/bill_of_materials.py "$dist" "$SHATTERWICK_WINDOWS_QT" "$version" \
    build/windows-cross/third-party-components.json

(cd "$dist" && sha256sum -- * > SHA256SUMS)
echo "== dist/ =="
cat "$dist/SHA256SUMS"
