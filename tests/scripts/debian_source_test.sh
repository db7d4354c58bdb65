#!/usr/bin/env bash
# Checks the helpers of the Qt build for Windows: the Debian 13 root's package sources derived from
# an apt configuration of both formats, the stop with its message when the installed version is
# not offered, and how security patches are told from the rest.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/debian-source.sh"
source "$(dirname "$0")/../../scripts/lib/debian13-root.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
expect_same() { # name, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAILED: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

mkdir -p "$scratch/etc/sources.list.d"
cat > "$scratch/etc/sources.list" <<'LIST'
# a mirror, with options
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main contrib
  deb http://mirror.example/debian-security bookworm-security main
deb-src http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm-backports main
deb http://other.example/apt stable main
#deb http://disabled.example/debian bookworm main
LIST
cat > "$scratch/etc/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# a comment inside the stanza
URIs: http://proxy.example:3142/debian
Suites: bookworm bookworm-updates bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://only-source.example/debian
Suites: bookworm
Components: main

types: deb deb-src
URIs: http://both.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
SOURCES
echo 'deb http://ignored.example/debian bookworm main' > "$scratch/etc/sources.list.d/old.list.disabled"

expect_same "Debian 13 entries from Debian 12's, in both formats" \
"Types: deb deb-src
URIs: http://mirror.example/debian
Suites: trixie
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://mirror.example/debian-security
Suites: trixie-security
Components: main

Types: deb deb-src
URIs: http://proxy.example:3142/debian
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Suites: trixie trixie-updates" \
    "$(release_entries "$scratch/etc/sources.list" "$scratch/etc/sources.list.d" bookworm trixie)"

if message=$(require_source_version 6.4.2+dfsg-10 6.4.2+dfsg-10 6.4.2+dfsg-9 2>&1); then
    expect_same "offered version passes silently" "" "$message"
else
    expect_same "offered version passes" "success" "failure: $message"
fi
if message=$(require_source_version 6.4.2+dfsg-9 6.4.2+dfsg-11 6.4.2+dfsg-10 2>&1); then
    expect_same "missing version stops the build" "failure" "success"
else
    expect_same "the message names both versions and the command" \
"Qt for Windows: qt6-base-dev 6.4.2+dfsg-9 is installed, but the package sources offer the
qt6-base source only as: 6.4.2+dfsg-11 6.4.2+dfsg-10.
Bring them together with:
    apt-get update && apt-get install qt6-base-dev=6.4.2+dfsg-11 qt6-base-dev-tools=6.4.2+dfsg-11" "$message"
fi

mkdir "$scratch/patches"
# Debian 13's three CVE fixes to qt6-base, the second naming its CVE in its file name only.
printf 'Description: check input range\n Fixes CVE-2025-5992.\n--- a/x\n+++ b/x\n' \
    > "$scratch/patches/upstream_cve-2025-5992_input_range_qcolortransformation.diff"
printf 'Description: fix heap buffer overflow in QImage\n--- a/x\n+++ b/x\n' \
    > "$scratch/patches/upstream_cve-2025-3512_fix_heap_buffer_overflow.diff"
printf 'From: Qt\nSubject: [PATCH] fix data assertion error (cve-2025-5455)\n--- a/x\n+++ b/x\n' \
    > "$scratch/patches/upstream_cve-2025-5455_fix_data_assertion_error.diff"
printf 'Description: fix\n Fixes CVE-2099-1234 in QtCore.\n--- a/x\n+++ b/x\n' > "$scratch/patches/hardening.diff"
printf 'Description: build fix\n--- a/x\n+++ b/x\n+ // CVE-2099-1 is not this patch'"'"'s\n' > "$scratch/patches/build.diff"
printf -- '--- a/x\n+++ b/x\n' > "$scratch/patches/CVE-2099-7.patch"
printf -- '--- a/x\n+++ b/x\n' > "$scratch/patches/upstream_qlocale_shutdown.patch"
for case in upstream_cve-2025-5992_input_range_qcolortransformation.diff:yes \
    upstream_cve-2025-3512_fix_heap_buffer_overflow.diff:yes upstream_cve-2025-5455_fix_data_assertion_error.diff:yes \
    hardening.diff:yes build.diff:no CVE-2099-7.patch:yes upstream_qlocale_shutdown.patch:no; do
    if is_security_patch "$scratch/patches/${case%:*}"; then got=yes; else got=no; fi
    expect_same "security patch: ${case%:*}" "${case#*:}" "$got"
done

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
