#!/usr/bin/env bash
# Tries the Windows installer as a user would, in a Wine prefix of its own: first on a Windows too
# old for it, where it must install nothing, then an earlier version, then this one over it (an upgrade in place), silently. Checks the installed files, the
# Start-menu shortcut and the entry in the list of installed programs, starts the installed
# executable, then uninstalls silently and checks that what was installed is gone and a file the
# user put in the folder stays.
# Usage: check_installer.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/wine.sh"
installer=$build/shatterwick-$version-windows-x64-setup.exe
[ -f "$installer" ] || { echo "no installer at $installer"; exit 1; }
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

makensis -V1 -NOCD -DVERSION=1.0.0 "-DOUTFILE=$work/earlier-setup.exe" "$build/installer.nsi" > "$work/makensis.log" \
    || { cat "$work/makensis.log"; exit 1; }
wineboot --init < /dev/null > /dev/null 2>&1
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Shatterwick'
entry() { { "$wine64" reg query "$key" /v "$1" < /dev/null 2> /dev/null || true; } | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

# On a Windows before 10, where Qt 6.8 does not run, it installs nothing.
cp "$installer" "$work/on-windows-8.1-setup.exe"
"$wine64" reg add 'HKCU\Software\Wine\AppDefaults\on-windows-8.1-setup.exe' /v Version /d win81 /f \
    < /dev/null > /dev/null 2>&1
if "$wine64" "$work/on-windows-8.1-setup.exe" /S < /dev/null > /dev/null 2>&1; then
    fail "the installer ends as if it had installed on Windows 8.1"
fi
[ -z "$(entry DisplayName)" ] || fail "the installer installed on Windows 8.1"
[ -z "$(find "$WINEPREFIX/drive_c/users" -name shatterwick.exe)" ] || fail "the installer put files on Windows 8.1"

"$wine64" "$work/earlier-setup.exe" /S < /dev/null > /dev/null 2>&1
[ "$(entry DisplayVersion)" = "1.0.0" ] || fail "the earlier version is not listed as installed"
"$wine64" "$installer" /S < /dev/null > /dev/null 2>&1

users=$WINEPREFIX/drive_c/users
folder=$(find "$users" -path '*/AppData/Local/Programs/Shatterwick' -type d | head -n 1)
[ -n "$folder" ] || { echo "FAILED: nothing installed under the user's AppData\\Local\\Programs"; exit 1; }
for file in shatterwick.exe README.md LICENSE THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$file is not installed"
done
cmp -s "$folder/shatterwick.exe" "$build/src/shatterwick.exe" || fail "the installed executable is not this build's"
cmp -s "$folder/THIRD-PARTY-NOTICES.txt" "$build/THIRD-PARTY-NOTICES.txt" || fail "the installed notices are not this build's"
[ "$(find "$users" -path '*/AppData/Local/Programs/*' -name shatterwick.exe | wc -l)" -eq 1 ] \
    || fail "the upgrade installed a second copy"
shortcut=$(find "$users" -path '*/Start Menu/Programs/Shatterwick.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"

[ "$(entry DisplayName)" = "Shatterwick" ] || fail "installed programs: DisplayName is '$(entry DisplayName)'"
[ "$(entry DisplayVersion)" = "$version" ] || fail "installed programs: DisplayVersion is '$(entry DisplayVersion)'"
[ -n "$(entry Publisher)" ] || fail "installed programs: no Publisher"
entry UninstallString | grep -q 'uninstall.exe' || fail "installed programs: no UninstallString"
quiet_uninstall=$(entry QuietUninstallString)
[ -n "$quiet_uninstall" ] || fail "installed programs: no QuietUninstallString"

"$here/check_executable.sh" "$folder/shatterwick.exe" || fail "the installed executable does not start and close"

echo "my notes" > "$folder/notes.txt"
uninstaller=$("$wine64" winepath -u "$(sed 's/^"\([^"]*\)".*/\1/' <<< "$quiet_uninstall")" 2> /dev/null)
"$wine64" "$uninstaller" /S < /dev/null > /dev/null 2>&1
# The uninstaller runs on from a copy of itself in the temporary folder; wait for it to end.
for _ in $(seq 300); do
    [ -z "$(entry DisplayName)" ] && [ ! -e "$folder/uninstall.exe" ] && break
    sleep 0.1
done
timeout 60 wineserver -w || true
for file in shatterwick.exe README.md LICENSE THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ ! -e "$folder/$file" ] || fail "$file is still there after uninstalling"
done
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there after uninstalling"
[ -z "$(entry DisplayName)" ] || fail "the program is still listed as installed"
[ "$(cat "$folder/notes.txt" 2> /dev/null)" = "my notes" ] || fail "the uninstaller removed a file of the user's"
[ $status -eq 0 ] && echo "installed, upgraded, started and uninstalled"
exit $status
