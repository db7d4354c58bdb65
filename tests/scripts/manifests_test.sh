#!/usr/bin/env bash
# Writes the winget and Scoop manifests of a release as the packaging command does, for downloads
# made here in the layout of the real ones and an address of the test's own, and checks them
# (check_manifests.py). The version is 1.10, which a YAML reader would take for the number 1.1 if it
# were not quoted; and values that YAML reads as anything but text, a SHA-256 sum of digits only
# among them, must come back from the writer's YAML as the same text.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lib=$here/../../scripts/lib
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=1.10
address=https://downloads.example/shatterwick/$version/

mkdir "$work/dist"
python3 - "$work/dist/shatterwick-$version-windows-x64.zip" "shatterwick-$version-windows-x64" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for name in ("LICENSE", "README.txt", "THIRD-PARTY-NOTICES.txt", "shatterwick.exe"):
        archive.writestr(f"{sys.argv[2]}/{name}", f"the {name} of the test\n")
PY
printf 'MZ an installer of the test\n' > "$work/dist/shatterwick-$version-windows-x64-setup.exe"
printf '{}\n' > "$work/dist/shatterwick-$version.cdx.json"
(cd "$work/dist" && sha256sum -- * > SHA256SUMS)

# The manifests are read by Debian's own YAML reader, whatever python3 comes first on the path.
status=0
# The address holds the version inside a longer one too: only the whole one is the release's.
for address in "https://downloads.example/shatterwick/$version/" "https://downloads.example/$version.1/shatterwick/$version"; do
    rm -rf "$work/dist/manifests"
    python3 -B "$lib/write_manifests.py" "$work/dist" "$work/dist/manifests" "$address" "$version" 2026-12-16
    /usr/bin/python3 -B "$lib/check_manifests.py" "$work/dist/manifests" "$work/dist" "$address" "$version" 2026-12-16 \
        || status=1
done
grep -qF '"url": "https://downloads.example/1.10.1/shatterwick/$version/shatterwick-$version-windows-x64.zip"' \
    "$work/dist/manifests/shatterwick.json" || { echo "FAILED: autoupdate's url takes the version from a longer one"; status=1; }

# An address that would not name the downloads as its folder's files is refused, and no manifest written.
for address in "https://downloads.example/shatterwick/$version/ " "https://downloads.example/my releases/$version/" \
    "https://downloads.example/$version/?token=a" "https://downloads.example/$version/#files" "ftp://downloads.example/$version/"; do
    rm -rf "$work/dist/manifests"
    if python3 -B "$lib/write_manifests.py" "$work/dist" "$work/dist/manifests" "$address" "$version" 2026-12-16 2> /dev/null \
        || [ -e "$work/dist/manifests" ]; then
        echo "FAILED: manifests written for the address '$address'"
        status=1
    fi
done

PYTHONPATH=$lib /usr/bin/python3 -B - <<'PY' || status=1
import datetime, sys, yaml
from write_manifests import yaml_lines
values = ["0" * 64, "1234567890" * 6 + "1234", "1.10", "1e3", "0x1F", "017", "2026-12-16", "12:30:00", "yes",
          "No", "on", "off", "null", "~", "", " leading space", "a: b", "# not a comment", "*alias", "&anchor",
          "!tag", "- item", "[list]", "{map}", "quote \" and back\\slash", "tab\tand\nline", "é ü 漢"]
document = {f"key{index}": value for index, value in enumerate(values)}
document["list"] = list(values)
document["date"] = datetime.date(2026, 12, 16)
read = yaml.safe_load("\n".join(yaml_lines(document)) + "\n")
wrong = [(key, value, read.get(key)) for key, value in document.items() if read.get(key) != value
         or type(read.get(key)) is not type(value)]
for key, value, got in wrong:
    print(f"FAILED: {value!r} is read back from the YAML as {got!r}")
sys.exit(1 if wrong else 0)
PY
exit $status
