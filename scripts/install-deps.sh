#!/usr/bin/env bash
# Installs the Debian packages (of Debian 12 or 13) that building, running and testing need, where any is missing.
# Usage: scripts/install-deps.sh [extra-package...]
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format-19 clang libclang-rt-dev locales
    desktop-file-utils appstream dpkg-dev file devscripts lintian strace e2fsprogs python3
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The encoding tests read and write files in a Windows-1252 locale, as the shipped platform's ANSI
# code page usually is, and in two-byte ones, where characters can be cut between slices: EUC-JP,
# and Big5, whose second bytes can be ASCII letters and backslashes. The locale of every other
# codeset that the tests and fuzz targets run in, the build makes itself with localedef, from the
# sources in the package locales (cmake/test_locales.cmake).
if ! locale -a 2>/dev/null | grep -qix 'en_US.cp1252'; then
    echo "Generating the locale en_US.CP1252"
    "${as_root[@]}" localedef -i en_US -f CP1252 en_US.CP1252
fi
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.eucjp'; then
    echo "Generating the locale ja_JP.EUC-JP"
    "${as_root[@]}" localedef -i ja_JP -f EUC-JP ja_JP.EUC-JP
fi
if ! locale -a 2>/dev/null | grep -qix 'zh_TW.big5'; then
    echo "Generating the locale zh_TW.BIG5"
    "${as_root[@]}" localedef -i zh_TW -f BIG5 zh_TW.BIG5
fi
