#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/lib/install-deps.sh
cmake --preset default
cmake --build --preset default -j2 --target shatterwick
exec build/default/src/shatterwick
