#!/usr/bin/env bash
# Runs one fuzz target for a fixed time from its seeds, in a fresh corpus that is thrown away.
# A finding fails the run: the input is kept in the findings folder and printed, with the command
# that runs it again.
# Usage: fuzz/run_fuzz_target.sh TARGET SEEDS DICTIONARY SECONDS FINDINGS [LIBFUZZER-FLAG...]
set -euo pipefail
target=$1 seeds=$2 dictionary=$3 seconds=$4 findings=$5
shift 5

rm -rf "$findings"
mkdir -p "$findings"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048 \
    -dict="$dictionary" -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus" "$seeds" \
    >"$findings/log" 2>&1 || status=$?
grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$findings/log" || true

if [ "$status" -ne 0 ]; then
    tail -n 60 "$findings/log"
    for input in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*; do
        [ -e "$input" ] || continue
        echo "== finding: $input ($(stat -c %s "$input") bytes)"
        od -An -c -v "$input" | head -n 40
        echo "== to run it again: LC_ALL=${LC_ALL:-} ${LOCPATH:+LOCPATH=$LOCPATH }$target $input"
    done
    exit 1
fi
