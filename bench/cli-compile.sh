#!/bin/sh
# Times the command line with stub tools that each keep one core busy for a
# fixed time: `vesk compile` of one map against vesk-batch on the same batch,
# and four maps with --jobs 2 against --jobs 1.
# Usage: bench/cli-compile.sh [build folder] [runs] [one-map json] [jobs json]
set -eu

build=${1:-build-bench}
runs=${2:-5}
one=${3:-}
jobs=${4:-}
busy=${VESK_BENCH_TOOL_MS:-200}
for program in vesk vesk-batch vesk-stub-tool; do
    [ -x "$build/bin/$program" ] || { echo "No $program in $build/bin" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tools" "$work/maps"
# A portable copy, so that its state and history stay in the sandbox.
cp "$build/bin/vesk" "$build/bin/vesk-batch" "$work/bin/"
for tool in qcsg qbsp2 vis qrad; do cp "$build/bin/vesk-stub-tool" "$work/tools/$tool"; done
for map in m1 m2 m3 m4; do
    printf '{\n"classname" "worldspawn"\n}\n' >"$work/maps/$map.map"
done
# Tools that compile a sealed map, each keeping one core busy for a while.
export VESK_STUB_BUSY_MS="$busy" VESK_STUB_MODE=sealed
vesk="$work/bin/vesk compile --tools $work/tools"

# The batch vesk-batch runs is the one vesk compile writes.
$vesk "$work/maps/m1.map" >/dev/null
hyperfine --warmup 1 --runs "$runs" ${one:+--export-json "$one"} \
    -n "vesk compile" "$vesk $work/maps/m1.map >/dev/null" \
    -n "vesk-batch" "$work/bin/vesk-batch -C $work/tools --stop-at-first-failure $work/maps/m1.vesk.bat </dev/null >/dev/null"

four="$work/maps/m1.map $work/maps/m2.map $work/maps/m3.map $work/maps/m4.map"
hyperfine --warmup 1 --runs "$runs" ${jobs:+--export-json "$jobs"} \
    -n "jobs 2" "$vesk --jobs 2 $four >/dev/null" \
    -n "jobs 1" "$vesk --jobs 1 $four >/dev/null"
