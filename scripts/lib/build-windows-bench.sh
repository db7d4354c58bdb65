#!/usr/bin/env bash
# Builds the Windows benchmark in the Debian 13 root, where the Windows side is built, into the
# root's build/windows-cross/bench (the clone's build/debian13/windows-cross/bench). Called by
# scripts/wine-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/debian13-root.sh
run_inside_debian13_root "$@"
scripts/lib/install-deps.sh g++-mingw-w64-x86-64-posix nsis >&2
SHATTERWICK_WINDOWS_QT=$(scripts/lib/build-windows-qt.sh)
export SHATTERWICK_WINDOWS_QT
cmake --preset windows-cross > /dev/null
cmake --build --preset windows-cross -j2 --target shatterwick_windows_bench >&2
