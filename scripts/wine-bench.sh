#!/usr/bin/env bash
# The Windows benchmark, under Wine: a whole Destroy against a plain atomic copy of the same sizes,
# at 64 MB and 200 MB of realistic text, in the ANSI code pages 1252, 65001 and 932. Each step runs
# five times, each in a process of its own; the medians and their ratios are printed at the end,
# with how long the window went unanswered (its own timer offscreen, and a real window that a second
# process asks with WM_NULL, on a virtual X screen) and how soon a Cancel late in the save ends the run.
# Usage: scripts/wine-bench.sh [--folder DIR] [--small] [SIZE_MB...]   (default: 64 200)
#   --folder DIR  where the files go (default: the build folder); a tmpfs such as /dev/shm gives the
#                 figures without the disk. It runs in the Debian 13 root, where the Windows side
#                 is built (scripts/lib/debian13-root.sh): DIR is a folder there, inside the clone,
#                 /tmp or /dev/shm.
#   --small       small blocks with accented names and comments instead of the realistic text
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
run_inside_debian13_root "$@"
folder=$PWD/build/windows-cross
folder_argument=()
if [ "${1:-}" = --folder ]; then
    folder=$(cd "$2" && pwd)
    folder_argument=(--folder "$folder")
    shift 2
fi
text=()
if [ "${1:-}" = --small ]; then
    text=(small)
    folder_argument+=(--small)
    shift
fi

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 nsis xvfb xauth
# The asked step shows a real window, which Wine draws on an X display.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "${folder_argument[@]}" "$@"
fi
SHATTERWICK_WINDOWS_QT=$(scripts/build-windows-qt.sh)
export SHATTERWICK_WINDOWS_QT
cmake --preset windows-cross > /dev/null
cmake --build --preset windows-cross -j2 --target shatterwick_windows_bench
source scripts/lib/wine.sh

bench=$PWD/build/windows-cross/bench
exe=$bench/shatterwick_windows_bench.exe
# Wine takes the ANSI code page from the locale; 65001 from the program's manifest, as Windows does.
utf8_exe=$bench/shatterwick_windows_bench_utf8.exe
cp "$exe" "$utf8_exe"
cat > "$utf8_exe.manifest" <<'MANIFEST'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly manifestVersion="1.0" xmlns="urn:schemas-microsoft-com:asm.v1">
  <application>
    <windowsSettings>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>
    </windowsSettings>
  </application>
</assembly>
MANIFEST

export WINEPREFIX=$PWD/build/windows-cross/bench-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot --init < /dev/null > /dev/null 2>&1
files=$(mktemp -d "$folder/shatterwick-bench-files.XXXX")
results=$files/results
trap 'rm -rf "$files"; wineserver -k > /dev/null 2>&1 || true' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(64 200)

run() { # locale, program, step, size
    sync # The last step's output goes to disk before this one starts, not during it.
    local line
    line=$(LC_ALL=$1 "$wine64" "$2" "$3" "Z:$files" "$4" < /dev/null 2> /dev/null | tr -d '\r' | grep '^code_page=') \
        || { echo "the $3 step failed at $4 MB (locale $1, ${2##*/})" >&2; exit 1; }
    echo "$line" | tee -a "$results"
}
for setting in "C.UTF-8 $exe" "C.UTF-8 $utf8_exe" "ja_JP.UTF-8 $exe"; do
    read -r locale program <<< "$setting"
    for size in "${sizes[@]}"; do
        LC_ALL=$locale "$wine64" "$program" prepare "Z:$files" "$size" "${text[@]}" < /dev/null > /dev/null 2>&1 \
            || { echo "preparing $size MB failed"; exit 1; }
        for _ in 1 2 3 4 5; do
            run "$locale" "$program" copy "$size"
            run "$locale" "$program" destroy "$size"
            run "$locale" "$program" window "$size"
            run "$locale" "$program" asked "$size"
            run "$locale" "$program" cancel "$size"
        done
        rm -f "$files"/bench-*
    done
done

echo
echo "medians of 5 (time in ms, peak memory added in MiB; silence: the longest the offscreen window went without"
echo "answering its own timer; asked: the longest a WM_NULL from a second process waited for the real window; cancel:"
echo "from a Cancel late in the save to the end of the run; all three in ms):"
awk '
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      key = v["code_page"] " " v["megabytes"]; keys[key] = 1; input[key] = v["input_mib"]
      n = ++count[key, v["step"]]; ms[key, v["step"], n] = v["milliseconds"]; peak[key, v["step"], n] = v["peak_added_mib"]
      cpu[key, v["step"], n] = v["processor_ms"]; quiet[key, v["step"], n] = v["silence_ms"] }
    function median(a, key, step,   n, i, j, t, x) {
        n = count[key, step]
        for (i = 1; i <= n; i++) x[i] = a[key, step, i] + 0
        for (i = 2; i <= n; i++) for (j = i; j > 1 && x[j - 1] > x[j]; j--) { t = x[j]; x[j] = x[j - 1]; x[j - 1] = t }
        return n ? x[int((n + 1) / 2)] : 0 }
    END {
        printf "%-9s %4s %7s %8s %6s %9s %6s %7s %6s %9s %6s %10s %8s %6s %6s\n", "code page", "MB", "copy", "destroy", "ratio",
            "peak MiB", "/input", "window", "ratio", "peak MiB", "/input", "cpu ratio", "silence", "asked", "cancel"
        for (key in keys) {
            split(key, k, " "); c = median(ms, key, "copy"); d = median(ms, key, "destroy"); p = median(peak, key, "destroy")
            w = median(ms, key, "window"); q = median(peak, key, "window")
            r = median(cpu, key, "destroy") / median(cpu, key, "copy"); s = median(quiet, key, "window")
            a = median(quiet, key, "asked"); x = median(quiet, key, "cancel")
            printf "%-9s %4s %7.0f %8.0f %6.2f %9.1f %6.2f %7.0f %6.2f %9.1f %6.2f %10.2f %8.0f %6.0f %6.0f\n", k[1], k[2], c, d, d / c, p,
                p / input[key], w, w / c, q, q / input[key], r, s, a, x }
    }' "$results" | sort -k1,1n -k2,2n
