#!/bin/sh
# Times the batch runner against a plain shell script running the same
# commands, and prints the ratio and the runner's overhead per line.
# Usage: bench/runner-overhead.sh [path/to/vesk-batch] [lines] [runs] [json]
# With json, hyperfine's results are also kept there.
set -eu

runner=${1:-build/bin/vesk-batch}
lines=${2:-200}
runs=${3:-15}
json=${4:-}
[ -x "$runner" ] || { echo "No batch runner at $runner" >&2; exit 1; }
runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same trivial program, started once per line. The shell is given its
# path so that it does not use its built-in "true".
true=$(command -v true | head -n 1)
[ "${true#/}" != "$true" ] || true=/bin/true
printf '@ECHO OFF\r\n' >"$work/bench.bat"
: >"$work/bench.sh"
i=0
while [ "$i" -lt "$lines" ]; do
    printf '%s x\r\n' "$true" >>"$work/bench.bat"
    printf '%s x\n' "$true" >>"$work/bench.sh"
    i=$((i + 1))
done

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    ${json:+--export-json "$json"} \
    -n sh "sh $work/bench.sh </dev/null" \
    -n vesk-batch "$runner -C $work $work/bench.bat </dev/null >/dev/null"

# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
# The fastest run is printed too: on a shared machine it is the steadier figure.
awk -F, -v lines="$lines" '
    $1 == "sh" { sh = $2; shMin = $7 }
    $1 == "vesk-batch" { vb = $2; vbMin = $7 }
    END {
        printf "vesk-batch / sh: mean %.2f, fastest %.2f\n", vb / sh, vbMin / shMin
        printf "per line (mean): sh %.1f us, vesk-batch %.1f us, overhead %.1f us\n",
            sh / lines * 1e6, vb / lines * 1e6, (vb - sh) / lines * 1e6
    }' "$work/times.csv"
