#!/usr/bin/env bash
# The Windows benchmark, under Wine: a whole Destroy against a plain atomic copy of the same sizes,
# at 64 MB and 200 MB of realistic text, in the ANSI code pages 1252, 65001 and 932. Each step runs
# five times, each in a process of its own; the medians and their ratios are printed at the end.
# Besides the run itself, the Destroy is timed as the user sees it: Destroy! pressed in the real
# window, on a virtual X screen under a window manager, until the "Info" box shows, with how long
# the window went unanswered (a second process asks it with WM_NULL) and how soon Escape in the
# progress window, late in the save, ends the run.
# Usage: scripts/wine-bench.sh [--host-wine] [--folder DIR] [--small] [SIZE_MB...]   (default: 64 200)
#   --host-wine   under this machine's own Wine (on Debian 12, Wine 8) rather than the Wine 10 of
#                 the Debian 13 root (scripts/lib/debian13-root.sh); the benchmark is built in the
#                 root either way
#   --folder DIR  where the files go (default: the build folder); a tmpfs such as /dev/shm gives the
#                 figures without the disk. Under the root's Wine, DIR is a folder there: inside
#                 the clone, /tmp or /dev/shm.
#   --small       small blocks with accented names and comments instead of the realistic text
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian13-root.sh
arguments=("$@")
host_wine=false
if [ "${1:-}" = --host-wine ]; then
    host_wine=true
    shift
else
    run_inside_debian13_root "$@"
fi
# The root sees the clone's build/debian13 as its build/.
windows_build=$PWD/build/windows-cross
$host_wine && windows_build=$PWD/build/debian13/windows-cross
folder=$windows_build
if [ "${1:-}" = --folder ]; then
    folder=$(cd "$2" && pwd)
    shift 2
fi
text=()
if [ "${1:-}" = --small ]; then
    text=(small)
    shift
fi

scripts/lib/install-deps.sh wine wine64 xvfb xauth openbox x11-utils
# The window steps show a real window, which Wine draws on an X display, under a window manager as
# on every desktop.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "${arguments[@]}"
fi
openbox > /dev/null 2>&1 &
window_manager=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; do sleep 0.1; done
# The Japanese locale gives Wine code page 932; the root has it, a machine may not.
if ! locale -a 2> /dev/null | grep -qix 'ja_JP.utf8'; then
    as_root_user localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
if $host_wine; then
    ensure_debian13_root
    in_debian13_root scripts/lib/build-windows-bench.sh
    prefix=$windows_build/bench-prefix-host
else
    scripts/lib/build-windows-bench.sh
    prefix=$windows_build/bench-prefix
fi
source scripts/lib/wine.sh
"$wine64" --version

bench=$windows_build/bench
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

export WINEPREFIX=$prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot --init < /dev/null > /dev/null 2>&1
files=$(mktemp -d "$folder/shatterwick-bench-files.XXXX")
results=$files/results
trap 'rm -rf "$files"; wineserver -k > /dev/null 2>&1 || true; kill $window_manager 2> /dev/null || true' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(64 200)

run() { # locale, program, step, size
    sync # The last step's output goes to disk before this one starts, not during it.
    local line
    line=$(LC_ALL=$1 "$wine64" "$2" "$3" "Z:$files" "$4" < /dev/null 2> /dev/null | tr -d '\r' | grep "^code_page=$code_page ") \
        || { echo "the $3 step failed at $4 MB (locale $1, ${2##*/}, code page $code_page)" >&2; exit 1; }
    echo "$line" | tee -a "$results"
}
for setting in "C.UTF-8 $exe 1252" "C.UTF-8 $utf8_exe 65001" "ja_JP.UTF-8 $exe 932"; do
    read -r locale program code_page <<< "$setting"
    for size in "${sizes[@]}"; do
        LC_ALL=$locale "$wine64" "$program" prepare "Z:$files" "$size" "${text[@]}" < /dev/null > /dev/null 2>&1 \
            || { echo "preparing $size MB failed"; exit 1; }
        for _ in 1 2 3 4 5; do
            run "$locale" "$program" copy "$size"
            run "$locale" "$program" destroy "$size"
            run "$locale" "$program" window "$size"
            run "$locale" "$program" pressed "$size"
            run "$locale" "$program" escaped "$size"
            run "$locale" "$program" cancel "$size"
        done
        rm -f "$files"/bench-*
    done
done

echo
echo "medians of 5 (times in ms, peak memory added in MiB). window: the run through the panel, offscreen; silence: the"
echo "longest it went without answering its own timer. pressed: from the press of Destroy! in the real window to"
echo "the Info box; asked: the longest a WM_NULL from a second process waited for it meanwhile (max: of all five);"
echo "escape: from Escape in the progress window, late in the save, to its end (-: the run ended before any progress"
echo "window showed); cancel: the same without a window."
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
    function most(a, key, step,   i, m) {
        for (i = 1; i <= count[key, step]; i++) if (a[key, step, i] + 0 > m) m = a[key, step, i] + 0
        return m }
    END {
        printf "%-9s %4s %7s %8s %6s %9s %6s %7s %6s %10s %8s %8s %6s %6s %6s %6s %6s\n", "code page", "MB", "copy", "destroy",
            "ratio", "peak MiB", "/input", "window", "ratio", "cpu ratio", "silence", "pressed", "ratio", "asked", "max",
            "escape", "cancel"
        for (key in keys) {
            split(key, k, " "); c = median(ms, key, "copy"); d = median(ms, key, "destroy"); p = median(peak, key, "destroy")
            w = median(ms, key, "window"); r = median(cpu, key, "destroy") / median(cpu, key, "copy")
            s = median(quiet, key, "window"); b = median(ms, key, "pressed")
            e = median(ms, key, "escaped"); escape = e < 0 ? "-" : sprintf("%.0f", e)
            printf "%-9s %4s %7.0f %8.0f %6.2f %9.1f %6.2f %7.0f %6.2f %10.2f %8.0f %8.0f %6.2f %6.0f %6.0f %6s %6.0f\n", k[1], k[2],
                c, d, d / c, p, p / input[key], w, w / c, r, s, b, b / c, median(quiet, key, "pressed"),
                most(quiet, key, "pressed"), escape, median(quiet, key, "cancel") }
    }' "$results" | sort -k1,1n -k2,2n
