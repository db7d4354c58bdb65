#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root, and checks that
# the files land where the desktop looks for them, that its README is the users' one, that it depends on the Qt runtime, that it
# links nothing in statically that asks for a notice, that lintian finds no error or warning, that
# the binary is hardened, and that the installed tool starts and prints its first line.
# Usage: check_package.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
status=0
deb=$(ls "$work"/out/*.deb)
# No path of this build goes into the package, nor into any file inside it.
clone=$(cd "$(dirname "$0")/../.." && pwd)
python3 -B "$clone/scripts/lib/check_build_paths.py" --source "$clone" "$work/out" "$build" "$clone" || status=1
dpkg-deb -x "$deb" "$work/root"

for file in \
    usr/bin/shatterwick \
    usr/share/applications/org.shatterwick.Shatterwick.desktop \
    usr/share/metainfo/org.shatterwick.Shatterwick.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.shatterwick.Shatterwick.svg \
    usr/share/icons/hicolor/256x256/apps/org.shatterwick.Shatterwick.png \
    usr/share/doc/shatterwick/copyright \
    usr/share/doc/shatterwick/changelog.gz \
    usr/share/doc/shatterwick/README.gz \
    usr/share/man/man1/shatterwick.1.gz; do
    [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; status=1; }
done
echo "Package files:"
(cd "$work/root" && find . -type f | sort)
python3 -B "$(dirname "$0")/check_readme.py" "$work/root/usr/share/doc/shatterwick/README.gz" lf "$version" || status=1

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'libqt6widgets6' <<< "$depends" || { echo "no Qt Widgets runtime dependency"; status=1; }
# One package serves Debian 12 and 13: it holds to Qt's public API, which keeps its binary form from
# one Qt release to the next. A private symbol would tie it to the Qt it was built with, and Debian
# says so with a dependency on qt6-base-abi of exactly that version.
if grep -q 'qt6-base-abi' <<< "$depends"; then
    echo "the package holds to one Qt release: Qt's private API is used"
    status=1
fi
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package version is not $version"; status=1; }

# Qt and the C++ runtime are shared libraries of their own packages, with their own copyright files.
# What is linked in statically may come only from the C library's start files and libgcc, whose
# licences (the LGPL with its linking exception, the GCC Runtime Library Exception) ask for no
# notice; anything else would need one beside the copyright file.
static=$(python3 -B "$(dirname "$0")/../../scripts/lib/third_party_notices.py" --packages "$build/src/shatterwick.map" "$build")
echo "Linked in statically from:" $static
if grep -vxE 'libc6-dev|libgcc-[0-9]+-dev' <<< "$static"; then
    echo "the binary links in statically what asks for a notice (above), and the package has none"
    status=1
fi

# The package as Debian's checker sees it, pedantic tags included: no error and no warning. The one
# info tag left, binary-has-unneeded-section .comment, is the compiler's name, which CPack's plain
# strip keeps (debhelper's would remove it).
echo "Lintian:"
lintian_output=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$lintian_output"
# Lintian on Debian 13 turns AppStream's missing homepage into a warning of its own; it is accepted
# where AppStream, asked the same of the package's files, finds nothing else (check_metainfo.sh).
appstream_tag='^W: shatterwick: appstream-metadata-validation-failed '
if grep -qE "$appstream_tag" <<< "$lintian_output" \
    && ! "$(dirname "$0")/check_metainfo.sh" appstreamcli validate-tree "$work/root"; then
    status=1
fi
if grep -E '^(E|W):' <<< "$lintian_output" | grep -qvE "$appstream_tag"; then
    echo "lintian finds errors or warnings"
    status=1
fi

# The installed binary is hardened as Debian builds its own packages. Two of the checks cannot
# answer yes on Debian 12 whatever our flags: the C library's start files carry no control-flow
# marking, so the linked program cannot either (our objects do); and the checker sees fortified
# functions only where a call's size is known, which our few libc calls do not give. Stack clash
# probes show only in functions with frames larger than a page, so that check answers "unknown".
# Branch protection is a mark of AArch64 only: Debian 13's checker asks for it on every
# architecture, Debian 12's has no such check (and no option to skip it).
skipped=(--nocfprotection --nofortify)
if [ "$(dpkg --print-architecture)" != arm64 ] && { hardening-check --help 2>&1 || true; } | grep -q -- --nobranchprotection; then
    skipped+=(--nobranchprotection)
fi
echo "Hardening:"
if ! hardening-check "${skipped[@]}" "$work/root/usr/bin/shatterwick"; then
    echo "the installed binary is not hardened"
    status=1
fi

"$(dirname "$0")/check_tool_starts.sh" "$work/root/usr/bin/shatterwick" || status=1
exit $status
