#!/usr/bin/env bash
# Makes the signed downloads of a release from an unsigned build of the same commit and the
# release's signatures file (shatterwick-VERSION-windows-x64.signatures.tar): the same bytes as
# the publisher's, so that comparing them shows that the published signed downloads hold what this
# commit builds and nothing else. SIGNATURES is the published signatures file, UNSIGNED_DIST the
# dist/ of an unsigned scripts/package.sh run of that commit (this clone's or another builder's);
# OUT gets every download, signed where the publisher's is, with the bill of materials and
# SHA256SUMS, and, given SHATTERWICK_RELEASE_URL as to scripts/package.sh, the winget and Scoop
# manifests in OUT/manifests.
#
# The zip gets the signed executable as the publisher's does (scripts/lib/replace_in_zip.py). The
# installer holds the signed executable and the signed uninstaller, which makensis writes while it
# makes the installer: so the installer is made again, in the Debian 13 root, from this clone,
# which must be at the commit that the signatures name, with no changes; its own unsigned build
# must be the one of UNSIGNED_DIST (it is built here where it is not yet, as scripts/package.sh
# does).
# Usage: scripts/attach-signatures.sh SIGNATURES UNSIGNED_DIST OUT
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
source scripts/lib/cyclonedx-schema.sh
source scripts/lib/describe-downloads.sh
export LC_ALL=C.UTF-8
fail() {
    echo "attach-signatures.sh: $*" >&2
    exit 1
}

if [ "${1:-}" = --in-root ]; then
    # In the root, with the signatures and the unsigned downloads staged in the build folder.
    staged=$2
    scripts/lib/install-deps.sh g++-mingw-w64-x86-64-posix nsis python3 python3-jsonschema
    SHATTERWICK_WINDOWS_QT=$(scripts/lib/build-windows-qt.sh)
    export SHATTERWICK_WINDOWS_QT
    cmake --preset windows-cross
    cmake --build --preset windows-cross -j"$(nproc)" --target shatterwick shatterwick_third_party_notices windows_installer
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-cross/CMakeCache.txt)
    name=shatterwick-$version-windows-x64
    mkdir "$staged/out"
    scripts/lib/sign.sh attach "$staged/signatures.tar" build/windows-cross "$staged/unsigned" "$staged/out" "$version"
    for file in "$staged"/unsigned/*; do
        case $(basename "$file") in
        "$name.zip" | "$name-setup.exe" | *.cdx.json | SHA256SUMS) ;;
        *) cp "$file" "$staged/out/" ;;
        esac
    done
    describe_downloads "$staged/out" "$version"
    exit 0
fi

[ $# -eq 3 ] || fail "usage: scripts/attach-signatures.sh SIGNATURES UNSIGNED_DIST OUT"
signatures=$1
unsigned=$2
out=$3
[ -f "$signatures" ] || fail "no signatures file at $signatures"
[ -d "$unsigned" ] || fail "no folder $unsigned"
[ ! -e "$out" ] || [ -z "$(ls -A "$out")" ] || fail "$out is not empty"
commit=$(tar --extract --to-stdout --file="$signatures" commit) || fail "$signatures names no commit"
[ "$commit" = "$(git rev-parse HEAD)" ] || fail "the signatures are of the commit $commit, this clone is at $(git rev-parse HEAD)"
git diff --quiet HEAD -- || fail "this clone has changes of its own: the installer is made again from it"
# The root's SOURCE_DATE_EPOCH is the commit's, as scripts/package.sh sets it.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

staged=build/debian13/attach-signatures
rm -rf "$staged"
mkdir -p "$staged/unsigned"
cp "$signatures" "$staged/signatures.tar"
find "$unsigned" -maxdepth 1 -type f -exec cp -t "$staged/unsigned/" {} +
ensure_debian13_root
ensure_cyclonedx_schema
in_debian13_root scripts/attach-signatures.sh --in-root build/attach-signatures
mkdir -p "$out"
cp "$staged"/out/* "$out/"
rm -rf "$staged"
write_release_manifests "$out"
echo "== $out =="
cat "$out/SHA256SUMS"
