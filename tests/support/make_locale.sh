#!/usr/bin/env bash
# Makes the locale of SOURCE (a file of glibc's locale sources, "zh_HK") in CHARMAP ("BIG5-HKSCS")
# with localedef, as the folder FOLDER, for tests that name its parent in LOCPATH: the machine's
# own locales stay as they are. localedef's exit status also counts its warnings (one for a
# charmap that is not ASCII-compatible, say), after which -c still writes the locale; a locale
# that it did not write fails.
# Usage: tests/support/make_locale.sh SOURCE CHARMAP FOLDER
set -euo pipefail
source=$1 charmap=$2 folder=$3
rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
localedef --quiet -c -i "$source" -f "$charmap" "$folder" || true
if [ ! -s "$folder/LC_CTYPE" ]; then
    echo "localedef made no locale of $source in $charmap (the package locales holds glibc's sources)" >&2
    exit 1
fi
