#!/usr/bin/env bash
# Builds the Windows download from a build folder and checks it: exactly the executable, README.txt,
# the licence and the third-party notices in one folder; an executable that needs no DLL beyond
# Windows' own; that the unpacked copy, far from any Qt, starts and closes under Wine; that
# neither the zip nor the installer, nor any file inside them, holds one of the build's paths; and
# that the winget and Scoop manifests written for the two, at an address of the test's own, name
# the executable where it lies in this zip, and the two downloads with their sums.
# Usage: check_zip.sh BUILD_FOLDER VERSION [BUILD_PATH...]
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
name=shatterwick-$version-windows-x64
zip=$work/out/$name.zip
[ -f "$zip" ] || { echo "no $name.zip"; ls "$work/out"; exit 1; }

status=0
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
contents=$(cd "$work/unpacked" && find . -type f | sort)
expected=$(printf './%s/LICENSE\n./%s/README.txt\n./%s/THIRD-PARTY-NOTICES.txt\n./%s/shatterwick.exe' \
    "$name" "$name" "$name" "$name")
if [ "$contents" != "$expected" ]; then
    echo "the ZIP holds:"
    echo "$contents"
    status=1
fi
cmp -s "$work/unpacked/$name/LICENSE" "$here/../../LICENSE" || { echo "LICENSE differs"; status=1; }
cmp -s "$work/unpacked/$name/THIRD-PARTY-NOTICES.txt" "$build/THIRD-PARTY-NOTICES.txt" \
    || { echo "the notices are not this build's"; status=1; }
python3 -B "$here/../package/check_readme.py" "$work/unpacked/$name/README.txt" crlf "$version" || status=1

exe=$work/unpacked/$name/shatterwick.exe
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
echo "DLLs the executable loads:" $dlls
# The C++ runtime and Qt are linked in; only DLLs every Windows installation that Qt 6.8 runs on
# (Windows 10 and 11) has may remain.
if grep -viE '^(advapi32|comdlg32|d3d11|d3d12|d3d9|dwmapi|dxgi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|setupapi|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|ws2_32|wtsapi32|authz|mpr|shcore|crypt32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$' <<< "$dlls"; then
    echo "the executable needs DLLs that a Windows machine without Qt lacks (above)"
    status=1
fi

"$here/check_executable.sh" "$exe" || status=1

mkdir "$work/downloads"
cp "$zip" "$build/$name-setup.exe" "$work/downloads/"
python3 -B "$here/../../scripts/lib/check_build_paths.py" --source "$here/../.." "$work/downloads" "$build" "$@" \
    || status=1

(cd "$work/downloads" && sha256sum -- * > SHA256SUMS)
address=https://downloads.example/shatterwick/$version
python3 -B "$here/../../scripts/lib/write_manifests.py" "$work/downloads" "$work/manifests" "$address" "$version" 2026-12-16 \
    && /usr/bin/python3 -B "$here/../../scripts/lib/check_manifests.py" "$work/manifests" "$work/downloads" "$address" \
        "$version" 2026-12-16 \
    || status=1
exit $status
