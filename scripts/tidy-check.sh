#!/usr/bin/env bash
# Runs the checks of .clang-tidy over every source and test (on the compile
# commands of a build) and fails when a finding is new: one that the baseline
# file does not hold, or a file and check with more findings than it holds.
# The baseline lists what is still to be fixed, as "count path check" lines;
# fixing a finding never fails the run, and `--update` rewrites the baseline
# from the current findings.
# Usage: scripts/tidy-check.sh [build] [--update]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baseline=.ci/tidy-baseline.txt
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The probes in tests/core/ControlProbe.cpp are meant not to compile. A source
# whose preprocessed text, command and checks are unchanged since a run before
# takes its findings from tidy-run.py's cache instead of being checked again.
scripts/tidy-run.py "$build" "^$(pwd -P)/(src|tests)/(?!core/ControlProbe)" "${JOBS:-2}" >"$log"
found=$(sed 's/\x1b\[[0-9;]*m//g' "$log" |
    sed -n "s|^$(pwd -P)/\([^:]*\):[0-9]*:[0-9]*: error: .*\[\([a-z0-9.-]*\),-warnings-as-errors\]$|\1 \2|p" |
    sort | uniq -c | awk '{print $1, $2, $3}')
if [ "${2:-}" = --update ]; then
    printf '%s\n' "$found" | sed '/^$/d' >"$baseline"
    echo "Wrote $(wc -l <"$baseline") lines to $baseline"
    exit 0
fi
if sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -q "clang-diagnostic-error"; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -B2 -A2 "clang-diagnostic-error" >&2
    echo "clang-tidy could not compile a source" >&2
    exit 1
fi
new=$(printf '%s\n' "$found" | sed '/^$/d' | awk -v base="$baseline" '
    BEGIN { while ((getline line < base) > 0) { split(line, f, " "); allowed[f[2] " " f[3]] = f[1] } }
    { key = $2 " " $3; if ($1 > (key in allowed ? allowed[key] : 0)) print key " (" $1 " found)" }')
if [ -n "$new" ]; then
    echo "New clang-tidy findings (path check):" >&2
    printf '%s\n' "$new" >&2
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "error: .*-warnings-as-errors" >&2 || true
    exit 1
fi
echo "clang-tidy: no new findings ($(printf '%s\n' "$found" | sed '/^$/d' | awk '{s+=$1} END {print s+0}') known ones left in $baseline)"
