#!/usr/bin/env bash
# The Linux build on Debian 13: builds the default preset in the Debian 13 root of
# scripts/lib/debian13-root.sh and runs its tests there (build/debian13/default). Then installs
# there the Debian package that this machine's default build makes, and starts it: one .deb serves
# Debian 12 and 13.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/debian13-root.sh

if [ "${1:-}" = --in-root ]; then
    scripts/lib/install-deps.sh
    cmake --preset default
    cmake --build --preset default -j2
    ctest --preset default -j2
    echo "== the machine's own Debian package, installed on Debian 13 =="
    apt-get install -y -q ./build/from-machine/shatterwick_*.deb
    status=0
    tests/package/check_tool_starts.sh /usr/bin/shatterwick || status=$?
    dpkg --purge shatterwick > /dev/null
    exit $status
fi

# The package from the machine's default build, handed to the root through its build folder.
ensure_debian13_root
handed=build/debian13/from-machine
rm -rf "$handed"
mkdir -p "$handed"
(cd build/default && cpack -G DEB -B "$PWD/../../$handed") > /dev/null
in_debian13_root scripts/lib/debian13-tests.sh --in-root
