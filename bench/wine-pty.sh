#!/bin/sh
# Times a batch of Windows programs run by the batch runner under wine with
# its output on a pseudo-terminal, against the same batch with its output in
# a file, and prints the ratio. Both runs sit inside script(1), so that the
# runner's input is a terminal in both and only the output differs.
# Usage: bench/wine-pty.sh [path/to/vesk-batch] [runs] [json]
# WINEPREFIX, when set, is used; else the tests' prefix beside the runner's
# build, else a new one (making one takes half a minute).
# Exits 0 without timing anything when wine, mingw-w64 or hyperfine is absent.
set -eu

runner=${1:-build/bin/vesk-batch}
runs=${2:-5}
json=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$runner" ] || { echo "No batch runner at $runner" >&2; exit 1; }
runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner")
for tool in wine wineserver x86_64-w64-mingw32-g++ hyperfine script; do
    command -v "$tool" >/dev/null || { echo "wine-pty: no $tool, skipped" >&2; exit 0; }
done

work=$(mktemp -d)
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(dirname "$(dirname "$runner")")/wine-prefix
    [ -f "$WINEPREFIX/system.reg" ] || WINEPREFIX=$work/prefix
fi
export WINEPREFIX
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++ -std=c++20 -O2 -static -o "$work/tool.exe" "$here/../tests/tools/WinStubTool.cpp"
# The four steps of a compile, each printing a few hundred lines.
for step in 1 2 3 4; do
    printf 'tool.exe --lines 300\r\n'
done >"$work/bench.bat"

# One wine server for every run, as during a compile: its start is no part
# of what is measured. A new prefix is made by the first warm-up run.
wineserver -p 60 </dev/null >/dev/null 2>&1 || true

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    ${json:+--export-json "$json"} \
    -n file "script -qec '$runner -C $work $work/bench.bat >$work/out.log 2>&1' /dev/null" \
    -n pty "script -qec '$runner -C $work $work/bench.bat' /dev/null"

# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# The CPU time (user + system, of the runner, wine and the programs) is also
# printed: on a busy machine it is the steadier figure.
awk -F, '
    $1 == "file" { file = $4; fileMin = $7; fileCpu = $5 + $6 }
    $1 == "pty" { pty = $4; ptyMin = $7; ptyCpu = $5 + $6 }
    END {
        printf "pty / file: median %.2f, fastest %.2f, CPU %.2f (goal <= 1.1)\n",
            pty / file, ptyMin / fileMin, ptyCpu / fileCpu
    }
' "$work/times.csv"
