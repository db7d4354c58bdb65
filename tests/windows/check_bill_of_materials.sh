#!/usr/bin/env bash
# Writes the bill of materials of the Windows downloads of a build folder, as the packaging command
# does, and checks it against the official CycloneDX 1.6 schema, and that it names exactly those
# downloads, each with its hash.
# Usage: check_bill_of_materials.sh BUILD_FOLDER VERSION QT_PREFIX SCHEMA_FOLDER
set -euo pipefail
build=$1
version=$2
qt=$3
schema=$4
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$schema/bom-1.6.SNAPSHOT.schema.json" ] || { echo "no CycloneDX schema in '$schema' (scripts/lib/wine-tests.sh fetches it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G ZIP -B "$work/zip") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
mkdir "$work/dist"
cp "$work/zip/shatterwick-$version-windows-x64.zip" "$build/shatterwick-$version-windows-x64-setup.exe" "$work/dist/"
python3 -B "$here/../../scripts/lib/bill_of_materials.py" "$work/dist" "$qt" "$version" \
    "$build/third-party-components.json"
python3 -B "$here/../../scripts/lib/check_bill_of_materials.py" "$work/dist/shatterwick-$version.cdx.json" \
    "$work/dist" "$schema"
