#!/usr/bin/env bash
# Takes the screenshot of the tool marks under Xvfb and puts it in docs/: the
# Params A page with the options that the found tools reject marked, and the
# tooltip of one of them. The test build's stub tool stands in for the tools,
# answering as the public Linux builds of the ZHLT-derived tools do. Needs a
# built program and test build (make build) and xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${OUT:-docs}
work="${TMPDIR:-/tmp}/vesk-marks-demo"
rm -rf "$work" && mkdir -p "$work/tools" "$work/maps"
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/bin/vesk" "$build/bin/vesk-batch" "$work/"
for tool in hlcsg hlbsp hlvis hlrad; do cp "$build/bin/vesk-stub-tool" "$work/tools/$tool"; done
echo "{" > "$work/maps/castle.map"
printf '%s\r\n' "[files]" "map=$work/maps/castle.map" "tools=$work/tools" \
    "[tools]" "qcsgName=hlcsg" "qbsp2Name=hlbsp" "visName=hlvis" "qradName=hlrad" > "$work/vesk.ini"
# Every option the window offers but those the public tools reject.
export VESK_STUB_USAGE="-noskyclip -chart -low -high -threads -texdata -nolog"
export VESK_STUB_KNOWS="-ambient -bounce -chop -coring -dlight -dump -extra -fade -gamma \
-leakonly -lights -maxnodesize -noclip -noestimate -notexscale -notjunc -onlyents -scale -sky \
-skyclip -smooth -subdivide -terse -verbose -wadinclude -fast -nowadtextures"
export VESK_STUB_LOG="$work/stub-calls.log"
display=:96
Xvfb $display -screen 0 800x560x24 -nolisten tcp &
xvfb=$!
sleep 1
DISPLAY=$display "$work/vesk" &
app=$!
sleep 3  # the probes run in the background
win=$(DISPLAY=$display xdotool search --name '^Vesk' | head -n 1)
DISPLAY=$display xdotool windowmove "$win" 20 20
sleep 0.5
mkdir -p "$out"
DISPLAY=$display xdotool mousemove --window "$win" 5 5 click 1 key ctrl+Tab
sleep 0.7
# Rest the mouse on "estimate" of the CSG group for its tooltip.
DISPLAY=$display xdotool mousemove --window "$win" 180 88
sleep 0.3
DISPLAY=$display xdotool mousemove --window "$win" 185 91
sleep 1.5
DISPLAY=$display import -window root -crop 672x493+0+0 "$out/tool-marks.png"
echo "screenshot in $out/tool-marks.png"
