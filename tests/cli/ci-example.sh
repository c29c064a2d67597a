#!/bin/sh
# Runs the CI example's script as two jobs of a matrix would, one map each,
# with the stub tools, then a job whose map fails; checks the artifacts and
# validates each JUnit report against the JUnit schema.
# Usage: ci-example.sh SCRIPT VESK VESK_BATCH STUB_TOOL XMLLINT SCHEMA
set -eu
script=$1 vesk=$2 runner=$3 stub=$4 xmllint=$5 schema=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tools" "$work/maps"
# A portable copy: its files stay in its own folder.
cp "$vesk" "$runner" "$work/bin/"
for tool in qcsg qbsp2 vis qrad; do cp "$stub" "$work/tools/$tool"; done
for map in castle tower; do
    printf '{\n"classname" "worldspawn"\n}\n' >"$work/maps/$map.map"
done
# The stub tools act like real ones on a map without a leak.
export VESK_STUB_MODE=sealed
fail() { echo "ci-example: $*" >&2; exit 1; }

job() {
    VESK="$work/bin/vesk" VESK_TOOLS="$work/tools" VESK_CONFIG_DIR="$work/bin" \
        sh "$script" "$work/out-$1" "$work/maps/$1.map"
}

for map in castle tower; do
    job "$map" || fail "the job of $map failed"
    [ -f "$work/out-$map/maps/$map.bsp" ] || fail "no $map.bsp among the artifacts"
    "$xmllint" --noout --schema "$schema" "$work/out-$map/report.xml" ||
        fail "the report of $map is not JUnit"
    grep -q 'tests="1" failures="0"' "$work/out-$map/report.xml" ||
        fail "the report of $map does not count one passed map"
done

status=0
VESK_STUB_EXIT_vis=1 job castle || status=$?
[ "$status" -eq 1 ] || fail "a failed compile exited $status, not 1"
"$xmllint" --noout --schema "$schema" "$work/out-castle/report.xml" ||
    fail "the report of the failed job is not JUnit"
grep -q '<failure message="Failed at vis' "$work/out-castle/report.xml" ||
    fail "the failure does not name the step"
[ -f "$work/out-castle/castle.vesk.log" ] || fail "the failed run's log is not kept"
echo "ci-example: passed"
