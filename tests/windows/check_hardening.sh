#!/usr/bin/env bash
# Checks the Windows executable's hardening: marked for ASLR with high entropy and for DEP, and
# built with MinGW-w64's stack protector and fortified functions, whose failure messages it carries.
# Usage: check_hardening.sh EXECUTABLE
set -euo pipefail
exe=$1
status=0
header=$(x86_64-w64-mingw32-objdump -p "$exe")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<< "$header" || { echo "not marked $flag"; status=1; }
done
grep -qa 'stack smashing detected' "$exe" || { echo "no stack protector linked in"; status=1; }
grep -qa 'buffer overflow detected' "$exe" || { echo "no fortified functions linked in"; status=1; }
exit $status
