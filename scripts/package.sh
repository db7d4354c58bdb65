#!/usr/bin/env bash
# Builds every download into dist/: the Debian package, the Windows zip and the Windows installer,
# a bill of materials (CycloneDX JSON) of what went into each, and SHA256SUMS naming all of them.
# Given in SHATTERWICK_RELEASE_URL the address under which the downloads will be published, it also
# writes into dist/manifests/ the manifests with which winget and Scoop install them from there;
# without it, it writes none.
# Installs what is missing first, as the test command does. The Debian package is built on this
# machine (Debian 12's, which installs on 12 and 13 alike); the Windows downloads in the Debian 13
# root of scripts/lib/debian13-root.sh, as the test command builds them.
# The same commit gives the same bytes whatever the clone's folder, the cache's, the time, the
# time zone and the umask: every time stamp is the last commit's, and no build path goes in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
source scripts/lib/cyclonedx-schema.sh
source scripts/lib/describe-downloads.sh
source scripts/lib/signing-keys.sh
dist=$PWD/dist
# The root has no git: the machine's side hands the time on.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH LC_ALL=C.UTF-8

if [ "${1:-}" = --windows ]; then
    # In the root: the Windows downloads beside the .deb, then what describes them all.
    scripts/lib/install-deps.sh g++-mingw-w64-x86-64-posix nsis python3 python3-jsonschema
    SHATTERWICK_WINDOWS_QT=$(scripts/lib/build-windows-qt.sh)
    export SHATTERWICK_WINDOWS_QT
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    echo "== the Windows downloads =="
    cmake --preset windows-cross
    cmake --build --preset windows-cross -j"$(nproc)" --target shatterwick shatterwick_third_party_notices windows_installer
    # A zip keeps its files' times as local time, so it is made in UTC whatever the builder's zone;
    # CPack stages the files in folders made under the umask, so it runs under the usual one.
    (cd build/windows-cross && umask 022 && TZ=UTC cpack -G ZIP -B "$work/zip")
    # The installer of this version only: the build folder may hold an earlier version's.
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-cross/CMakeCache.txt)
    cp "$work"/zip/*.zip "build/windows-cross/shatterwick-$version-windows-x64-setup.exe" "$dist/"
    # With a signing key, the Windows downloads are signed before anything describes them.
    if [ -n "${SHATTERWICK_SIGNING_KEY:-}" ]; then
        echo "== signing the Windows downloads =="
        scripts/lib/sign.sh sign build/windows-cross "$dist" "$version" "$SHATTERWICK_COMMIT"
    fi

    echo "== the bill of materials =="
    describe_downloads "$dist" "$version"
    exit 0
fi

scripts/lib/install-deps.sh 7zip python3 openssl
check_signing_keys
rm -rf "$dist"
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the Debian package =="
cmake --preset default
cmake --build --preset default -j"$(nproc)" --target shatterwick
# CPack makes the package's folders under the builder's umask: the usual one gives them 0755.
(cd build/default && umask 022 && cpack -G DEB -B "$work/deb")
cp "$work"/deb/*.deb "$dist/"

ensure_debian13_root
ensure_cyclonedx_schema
with_signing_keys in_debian13_root scripts/package.sh --windows

echo "== the paths of this build, looked for in every download =="
python3 -B scripts/lib/check_build_paths.py --source "$PWD" "$dist" "$PWD" "$(shatterwick_cache)" "$(debian13_root_dir)" \
    "$root_mount_point" /opt/shatterwick/work

write_release_manifests "$dist"

echo "== dist/ =="
cat "$dist/SHA256SUMS"
