#!/usr/bin/env bash
# A long fuzzing campaign: every target in each of its locales, one after the other, each on every
# core, from its seeds and from the corpus that earlier campaigns kept. What a run finds is kept
# beside that corpus; the end prints executions per second for each target.
# Usage: scripts/fuzz.sh [SECONDS-PER-RUN]   (default 600)
# The corpus lives in $SHATTERWICK_FUZZ_CORPUS, or ~/.cache/shatterwick/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
corpus_root=${SHATTERWICK_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/shatterwick/fuzz}
cores=$(nproc)

scripts/lib/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$cores"

# target, locale, setting of the target, longest input (as in fuzz/CMakeLists.txt); the setting
# "built" stands for a locale that the build makes, which LOCPATH names
runs=(
    "block_rewriting C.UTF-8 - 2048"
    "utf8_validity C.UTF-8 - 2048"
    "text_round_trip C.UTF-8 SHATTERWICK_FUZZ_ONE_FORM=1 2048"
    "text_round_trip en_US.CP1252 SHATTERWICK_FUZZ_ONE_FORM=1 2048"
    "text_round_trip zh_TW.BIG5 - 2048"
    "text_round_trip zh_HK.BIG5-HKSCS built 2048"
    "text_round_trip vi_VN.TCVN5712-1 built 2048"
    "streamed_decoding C.UTF-8 - 512"
    "streamed_decoding en_US.CP1252 - 512"
    "streamed_decoding zh_TW.BIG5 - 512"
    "streamed_decoding zh_HK.BIG5-HKSCS built 512"
    "streamed_decoding vi_VN.TCVN5712-1 built 512"
)

summary=()
failed=0
for run in "${runs[@]}"; do
    read -r subject locale setting longest <<<"$run"
    corpus="$corpus_root/$subject.$locale"
    findings="$corpus_root/findings/$subject.$locale"
    mkdir -p "$corpus" "$findings"
    environment=(LC_ALL="$locale")
    case $setting in
    -) ;;
    built) environment+=(LOCPATH="$PWD/build/fuzz/fuzz/locales") ;;
    *) environment+=("$setting") ;;
    esac
    echo "== $subject in $locale: $seconds s on $cores cores"
    logs=$(mktemp -d)
    status=0
    # -fork runs the workers as child processes that share the corpus and go on after a finding.
    (cd "$logs" && env "${environment[@]}" "$OLDPWD/build/fuzz/fuzz/${subject}_fuzz" \
        -fork="$cores" -ignore_crashes=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$longest" \
        -dict="$OLDPWD/fuzz/dictionaries/$subject.dict" -artifact_prefix="$findings/" \
        "$corpus" "$OLDPWD/fuzz/seeds/$subject" >"$logs/log" 2>&1) || status=$?
    # The last progress line of a fork run gives the executions so far and the time taken.
    last=$(grep -E '^#[0-9]+: cov:' "$logs/log" | tail -n 1 || true)
    executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
    taken=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$last")
    per_second=$([ -n "$taken" ] && [ "$taken" -gt 0 ] && echo $((executions / taken)) || echo "?")
    found=$(find "$findings" -type f | wc -l)
    summary+=("$(printf '%-20s %-14s %10s exec/s  corpus %6s  findings %s' "$subject" "$locale" \
        "$per_second" "$(find "$corpus" -type f | wc -l)" "$found")")
    if [ "$found" -gt 0 ] || [ "$status" -ne 0 ]; then
        failed=1
        tail -n 30 "$logs/log"
    fi
    rm -rf "$logs"
done

echo "== executions per second, all $cores cores together"
printf '%s\n' "${summary[@]}"
[ "$failed" -eq 0 ] || { echo "Findings are in $corpus_root/findings"; exit 1; }
