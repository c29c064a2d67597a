#!/bin/sh
# Runs every benchmark of a Release build and prints one table of the results
# against their baselines. Usage: bench/run-all.sh [build folder]
set -eu

build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"

reps="--benchmark_repetitions=5 --benchmark_format=console --benchmark_out_format=json"
echo "== state file" >&2
"$build/bin/state_file_bench" $reps --benchmark_out="$out/state_file.json" >&2
echo "== editors" >&2
"$build/bin/editor_bench" $reps --benchmark_out="$out/editor.json" >&2
echo "== window: idle CPU per second, open and save through the window" >&2
"$build/bin/window_bench" $reps --benchmark_out="$out/window.json" >&2
echo "== checks before a compile, 20 MB map" >&2
"$build/bin/check_bench" $reps --benchmark_out="$out/check.json" >&2
echo "== after a compile: a 20 MB .bsp's figures, the leak plan of 5,000 brushes" >&2
"$build/bin/diag_bench" $reps --benchmark_out="$out/diag.json" >&2
echo "== version control copies" >&2
"$build/bin/version_bench" --benchmark_repetitions=5 --benchmark_format=console --benchmark_out_format=json \
    --benchmark_enable_random_interleaving=true --benchmark_out="$out/version.json" >&2
echo "== compile history: recording a run, opening the window, a run with a 150 MB log" >&2
"$build/bin/history_bench" $reps --benchmark_out="$out/history.json" >&2
echo "== compile only what changed: the plan for a 5 MB map" >&2
"$build/bin/changes_bench" $reps --benchmark_out="$out/changes.json" >&2
# The entities-only update against the full compile of the largest fixture
# map, timed once by hand with the real tools (see the file).
cp "$here/onlyents-recorded.json" "$out/onlyents.json"
echo "== start-up to the first paint, against the bare window" >&2
"$build/bin/startup_bench" 15 "$out/startup.json" >&2
echo "== compile console, one 20 MB line" >&2
"$build/bin/console_bench" line 5 "$out/longline.json" >&2
echo "== batch runner" >&2
"$here/runner-overhead.sh" "$build/bin/vesk-batch" 200 5 "$out/runner.json" >&2
echo "== batch runner, Windows programs under wine: pty against file" >&2
"$here/wine-pty.sh" "$build/bin/vesk-batch" 5 "$out/wine.json" >&2

echo "== command line: vesk compile against vesk-batch, --jobs 2 against --jobs 1" >&2
"$here/cli-compile.sh" "$build" 5 "$out/cli_one.json" "$out/cli_jobs.json" >&2

python3 "$here/table.py" "$out"
