#!/usr/bin/env bash
# Takes a screenshot of each page of the main window under Xvfb and puts them
# in docs/. Needs a built program (make build) and xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${OUT:-docs}
work="${TMPDIR:-/tmp}/vesk-demo"
rm -rf "$work" && mkdir -p "$work"
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/bin/vesk" "$build/bin/vesk-batch" "$work/"
# A small demo: a map with three versions, paths filled in, a stored setting.
# The map names a WAD that is not here, so COMPILE first shows the check.
mkdir -p "$work/maps" "$work/vc/castle" "$work/hl/valve/maps" "$work/tools"
face() { echo "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) $1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1"; }
{
    printf '%s\n' '{' '"classname" "worldspawn"' \
        '"wad" "\half-life\valve\halflife.wad;\half-life\valve\castle.wad"' '{'
    for t in CRETE3_FLR01 CRETE3_FLR01 BRICK_RED !WATERBLUE '{FENCE' CRETE3_FLR01; do face "$t"; done
    printf '%s\n' '}' '}'
} > "$work/maps/castle.map"
for n in 001 002 003; do echo "{" > "$work/vc/castle/castle$n.map"; done
# The test build's stub tool stands in for the four compile tools.
if [ -x "$build/bin/vesk-stub-tool" ]; then
    for tool in qcsg qbsp2 vis qrad; do cp "$build/bin/vesk-stub-tool" "$work/tools/$tool"; done
fi
: > "$work/fast-preview.stg"
: > "$work/final-lighting.stg"
printf '%s\r\n' "[files]" "map=$work/maps/castle.map" "bsp=$work/hl/valve/maps" \
    "tools=$work/tools" "halflife=$work/hl/hl.exe" "cline=-dev -console" \
    "[vis]" "fast=1" "[qrad]" "extra=1" "threads=2" > "$work/vesk.ini"
display=:97
Xvfb $display -screen 0 800x560x24 -nolisten tcp &
xvfb=$!
sleep 1
DISPLAY=$display "$work/vesk" &
app=$!
sleep 2
win=$(DISPLAY=$display xdotool search --name '^Vesk' | head -n 1)
DISPLAY=$display xdotool windowmove "$win" 20 20
sleep 0.5
mkdir -p "$out"
shot() { DISPLAY=$display import -window root -crop 672x493+0+0 "$out/$1.png"; }
shot page-files
# COMPILE: the check lists what is missing; Enter takes "Compile anyway".
# Then the batch runs in a console window, and the .BAT page shows it.
DISPLAY=$display xdotool mousemove --window "$win" 536 58 click 1
sleep 1.5
shot preflight
DISPLAY=$display xdotool key Return
sleep 2
DISPLAY=$display import -window root "$out/compile-console.png"
term=$(DISPLAY=$display xdotool search --class xterm | head -n 1 || true)
[ -n "$term" ] && DISPLAY=$display xdotool windowfocus "$term" key Return
sleep 0.5
for page in params-a params-b bat; do
    DISPLAY=$display xdotool mousemove --window "$win" 5 5 click 1 key ctrl+Tab
    sleep 0.7
    shot "page-$page"
done
# The History window over a week of compiles (drawn offscreen).
if [ -x "$build/bin/history_bench" ]; then
    QT_QPA_PLATFORM=offscreen "$build/bin/history_bench" shots "$out"
fi
# The console's Problems list and Limits table, and the leak window, with
# SDHLT's own tools (their folder in SDHLT_TOOLS) compiling the fixture maps.
if [ -x "$build/bin/console_bench" ] && [ -n "${SDHLT_TOOLS:-}" ]; then
    QT_QPA_PLATFORM=offscreen "$build/bin/console_bench" diagnosis-shots "$out" \
        "$SDHLT_TOOLS" tests/fixtures/diag
fi
# In 255 colours these pictures look the same at a quarter of the size.
for picture in history-window console-problems console-limits leak-window; do
    if [ -f "$out/$picture.png" ]; then
        convert "$out/$picture.png" -dither None -colors 255 "PNG8:$out/$picture.png"
    fi
done
echo "screenshots in $out/"
