#!/usr/bin/env bash
# Checks that the Qt linked into the Windows executable carries every security fix of the Debian
# source it was built from: each patch of the series that is named after a CVE, or names one in
# its header, is in the record of applied patches that the Qt build keeps beside the Qt.
# Usage: check_qt_patches.sh QT_PREFIX
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/debian-source.sh"
record=$1/share/debian-patches
[ -f "$record/series" ] && [ -f "$record/applied" ] || { echo "no patch record in $record"; exit 1; }
security=0
missing=0
while read -r patch _; do
    case "$patch" in '' | '#'*) continue ;; esac
    is_security_patch "$record/$patch" || continue
    security=$((security + 1))
    if ! grep -qxF "$patch" "$record/applied"; then
        echo "security patch not applied: $patch"
        missing=$((missing + 1))
    fi
done < "$record/series"
[ "$security" -gt 0 ] || { echo "the series names no security patch: is the record complete?"; exit 1; }
echo "$security security patches in the series, $missing of them missing; applied: $(paste -sd' ' "$record/applied")"
exit "$missing"
