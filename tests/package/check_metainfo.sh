#!/usr/bin/env bash
# Validates the AppStream metainfo as a software centre would. The project has no web site of its
# own, so there is no real address for the homepage that AppStream 1.0 (Debian 13) asks for, and
# none is invented: that one warning is accepted, and any other issue of warning or error level fails.
# Usage: check_metainfo.sh APPSTREAMCLI validate METAINFO_FILE
#        check_metainfo.sh APPSTREAMCLI validate-tree ROOT_FOLDER   (as lintian checks a package)
set -euo pipefail
output=$("$1" "$2" --no-net "$3" 2>&1) && { echo "$output"; exit 0; }
echo "$output"
issues=$(grep -E '^[[:space:]]*[EW]: ' <<< "$output" || true)
homepage='^[[:space:]]*W: [^ ]+: url-homepage-missing$'
if ! grep -qE "$homepage" <<< "$issues" || grep -vqE "$homepage" <<< "$issues"; then
    echo "the metainfo has issues beyond the missing homepage"
    exit 1
fi
echo "only the homepage is missing: accepted (the project has no web site)"
