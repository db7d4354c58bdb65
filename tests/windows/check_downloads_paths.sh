#!/usr/bin/env bash
# Builds the Windows downloads from a build folder and reads them, and every file inside them, for
# the given build paths (the clone, the build folder, Qt's work folder), which must not be there.
# Usage: check_downloads_paths.sh BUILD_FOLDER VERSION PATH...
set -euo pipefail
build=$1
version=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G ZIP -B "$work/out") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
mkdir "$work/downloads"
cp "$work/out/shatterwick-$version-windows-x64.zip" "$build/shatterwick-$version-windows-x64-setup.exe" "$work/downloads/"
python3 -B "$here/../../scripts/lib/check_build_paths.py" --source "$here/../.." "$work/downloads" "$build" "$@"
