#!/usr/bin/env bash
# Tries the Windows installer as a user would, in a Wine prefix of its own: first on two Windows too
# old for it, where it must install nothing, then an earlier version on the oldest it takes, then
# this one over it (an upgrade in place), silently. Checks the installed files, the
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

# On a Windows where Qt 6.8 does not run, before Windows 10 version 1809 (build 17763), it installs
# nothing: Windows 8.1, as Wine reports it for one program, and Windows 10 version 1803 (build
# 17134), whose build Wine takes from the registry, as Windows keeps it there, where no version is
# set for Wine itself. The earlier version then installs on build 17763 itself.
build_number() {
    "$wine64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentBuildNumber /d "$1" /f \
        < /dev/null > /dev/null 2>&1
    "$wine64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentBuild /d "$1" /f \
        < /dev/null > /dev/null 2>&1
}
refused() { # what Wine reports, the name of the installer's copy
    if "$wine64" "$work/$2" /S < /dev/null > /dev/null 2>&1; then
        fail "the installer ends as if it had installed on $1"
    fi
    [ -z "$(entry DisplayName)" ] || fail "the installer installed on $1"
    [ -z "$(find "$WINEPREFIX/drive_c/users" -name shatterwick.exe)" ] || fail "the installer put files on $1"
}
cp "$installer" "$work/on-windows-8.1-setup.exe"
"$wine64" reg add 'HKCU\Software\Wine\AppDefaults\on-windows-8.1-setup.exe' /v Version /d win81 /f \
    < /dev/null > /dev/null 2>&1
refused "Windows 8.1" on-windows-8.1-setup.exe
original_build=$({ "$wine64" reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentBuildNumber \
    < /dev/null 2> /dev/null || true; } | tr -d '\r' | sed -n 's/^ *CurrentBuildNumber *REG_SZ *//p')
build_number 17134
cp "$installer" "$work/on-windows-10-1803-setup.exe"
refused "Windows 10 version 1803" on-windows-10-1803-setup.exe
# Started as a user starts it, it says why in a box, whose text Wine's trace of message boxes shows.
WINEDEBUG=+msgbox "$wine64" "$work/on-windows-10-1803-setup.exe" < /dev/null > "$work/box.log" 2>&1 &
box=$!
for _ in $(seq 300); do
    grep -aq 'MSGBOX_OnInit' "$work/box.log" && break
    sleep 0.1
done
"$wine64" taskkill /f /im on-windows-10-1803-setup.exe < /dev/null > /dev/null 2>&1 || true
kill "$box" 2> /dev/null || true
wait "$box" 2> /dev/null || true
grep -a 'MSGBOX_OnInit' "$work/box.log" \
    | grep -qF 'needs Windows 10 version 1809 (build 17763) or later. This Windows is build 17134.' \
    || fail "on Windows 10 version 1803 the installer does not say why: $(grep -a 'MSGBOX_OnInit' "$work/box.log")"

build_number 17763
"$wine64" "$work/earlier-setup.exe" /S < /dev/null > /dev/null 2>&1
[ "$(entry DisplayVersion)" = "1.0.0" ] || fail "the earlier version is not listed as installed on Windows 10 version 1809"
build_number "$original_build"
"$wine64" "$installer" /S < /dev/null > /dev/null 2>&1

users=$WINEPREFIX/drive_c/users
folder=$(find "$users" -path '*/AppData/Local/Programs/Shatterwick' -type d | head -n 1)
[ -n "$folder" ] || { echo "FAILED: nothing installed under the user's AppData\\Local\\Programs"; exit 1; }
for file in shatterwick.exe README.txt LICENSE THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$file is not installed"
done
python3 -B "$here/../package/check_readme.py" "$folder/README.txt" crlf "$version" || fail "the installed README.txt"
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
for file in shatterwick.exe README.txt LICENSE THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ ! -e "$folder/$file" ] || fail "$file is still there after uninstalling"
done
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there after uninstalling"
[ -z "$(entry DisplayName)" ] || fail "the program is still listed as installed"
[ "$(cat "$folder/notes.txt" 2> /dev/null)" = "my notes" ] || fail "the uninstaller removed a file of the user's"
[ $status -eq 0 ] && echo "installed, upgraded, started and uninstalled"
exit $status
